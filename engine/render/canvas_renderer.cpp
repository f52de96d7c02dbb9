/*
 * Places an enabled canvas either with the base renderer, for world space, or in the registry's
 * screen list. A mode change moves it at once while live_ is set and otherwise waits for
 * onEnable(). The list holds plain pointers and each canvas remembers its index, which makes
 * removal quick but leaves the list unordered, so sorting happens on a copy.
 */
#include "engine/render/canvas_renderer.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/shader.h"

namespace engine {

CanvasRenderer::CanvasRenderer(const CanvasRenderer& other)
    : Renderer(other),
      screenSpace_(other.screenSpace_),
      referenceWidth_(other.referenceWidth_),
      referenceHeight_(other.referenceHeight_) {}

// The registry does not own its canvases; without this its list would keep a dangling pointer.
CanvasRenderer::~CanvasRenderer() { delist(); }

void CanvasRenderer::setScreenSpace(bool on) {
  if (on == screenSpace_) return;
  if (!live_) {
    screenSpace_ = on;
    return;
  }
  // Moves between the cameras' renderers and the screen's list.
  if (screenSpace_) {
    delist();
  } else {
    Renderer::onDisable();
  }
  // The flag changes between leaving and joining, so both base-class calls run with it false, when
  // drawableBounds() can report bounds.
  screenSpace_ = on;
  if (screenSpace_) {
    enlist();
  } else {
    Renderer::onEnable();
  }
}

void CanvasRenderer::setReferenceSize(int width, int height) {
  // Sizes below 1 are raised: (0, -5) is stored as 1 by 1.
  referenceWidth_ = std::max(width, 1);
  referenceHeight_ = std::max(height, 1);
}

bool CanvasRenderer::drawableBounds(Bounds& out, bool& worldSpace) const {
  if (screenSpace_) return false;
  worldSpace = false;
  return geometry_.bounds(out);
}

void CanvasRenderer::onEnable() {
  if (sharedMaterial() == nullptr) {
    setSharedMaterial(world().service<CanvasRegistry>().defaultMaterial());
  }
  live_ = true;
  if (screenSpace_) {
    enlist();
  } else {
    Renderer::onEnable();
  }
}

void CanvasRenderer::onDisable() {
  live_ = false;
  Renderer::onDisable();
  // Returns at once for a canvas that is not listed.
  delist();
}

void CanvasRenderer::enlist() {
  if (registry_ != nullptr) return;
  CanvasRegistry& r = world().service<CanvasRegistry>();
  registry_ = &r;
  registryIndex_ = static_cast<int>(r.screen_.size());
  r.screen_.push_back(this);
}

void CanvasRenderer::delist() {
  if (registry_ == nullptr) return;
  auto& list = registry_->screen_;
  const auto slot = static_cast<std::size_t>(registryIndex_);
  if (slot < list.size() && list[slot] == this) {
    // The last entry fills the gap and takes over its index: removing A from A, B, C leaves C, B
    // with C at 0.
    CanvasRenderer* last = list.back();
    list[slot] = last;
    last->registryIndex_ = registryIndex_;
    list.pop_back();
  }
  registry_ = nullptr;
  registryIndex_ = -1;
}

CanvasRegistry::CanvasRegistry(World& world) : world_(world) {}

CanvasRegistry::~CanvasRegistry() {
  // Canvases may outlive the registry; with a null pointer their later delist() does not touch it.
  for (CanvasRenderer* c : screen_) c->registry_ = nullptr;
}

std::span<CanvasRenderer* const> CanvasRegistry::screenCanvases() {
  // Sorting screen_ itself would invalidate the stored indices. The returned span views sorted_,
  // so the next call overwrites it.
  sorted_.assign(screen_.begin(), screen_.end());
  std::sort(sorted_.begin(), sorted_.end(), [](const CanvasRenderer* a, const CanvasRenderer* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    // Breaks ties, since std::sort does not keep the order of equal elements.
    return a->instanceId() < b->instanceId();
  });
  return sorted_;
}

Material* CanvasRegistry::defaultMaterial() {
  // Made on first request, then shared by later callers; the registry keeps ownership.
  if (!material_) {
    material_ = std::make_unique<Material>(world_.service<Shaders>().find("Unlit/Transparent"));
    material_->setName("Default UI Material");
    material_->setRenderQueue(renderQueue::kTransparent);
  }
  return material_.get();
}

}  // namespace engine
