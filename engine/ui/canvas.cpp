/*
 * Links a canvas to the UI system while it is enabled; the render mode is not stored but read from
 * the renderer's screen-space flag.
 */
#include "engine/ui/canvas.h"

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

Canvas::Canvas() { setScreenSpace(true); }

Canvas::Canvas(const Canvas& other) : CanvasRenderer(other) {}

Canvas::~Canvas() {
  if (system_ != nullptr) system_->remove(*this);
}

RenderMode Canvas::renderMode() const {
  return screenSpace() ? RenderMode::ScreenSpaceOverlay : RenderMode::WorldSpace;
}

void Canvas::setRenderMode(RenderMode mode) {
  setScreenSpace(mode == RenderMode::ScreenSpaceOverlay);
}

void Canvas::onEnable() {
  CanvasRenderer::onEnable();
  world().service<UiSystem>().add(*this);
}

void Canvas::onDisable() {
  if (system_ != nullptr) system_->remove(*this);
  // The hits are raw graphic pointers from the last layout, so none are kept while disabled.
  hits_.clear();
  CanvasRenderer::onDisable();
}

}  // namespace engine
