// The root of a UI subtree, drawn as one: in world space (a panel in the headset) it is an object
// with a transform whose rect transform gives its size in canvas units (the transform's scale
// turns those into metres), seen by the cameras that see it; in screen space it covers the screen
// in pixels, over every camera's picture. Each frame the UI system lays its elements out (rect
// transforms from the canvas down, canvas groups multiplying alpha) and builds its quads; a
// canvas below another canvas is a root of its own. A new canvas is in screen space.
#pragma once

#include <vector>

#include "engine/math/rect.h"
#include "engine/render/canvas_renderer.h"

namespace engine {

class UiGraphic;
class UiSystem;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public CanvasRenderer {
 public:
  // What the pointer can hit, in drawing order (the last is on top).
  struct Hit {
    UiGraphic* graphic;
    Rect rect;  // canvas units
  };

  Canvas();
  Canvas(const Canvas& other);
  ~Canvas() override;

  RenderMode renderMode() const;
  void setRenderMode(RenderMode mode);

  // From the last layout: the canvas's own rectangle (world space: around the object's origin by
  // its pivot; screen space: the screen in pixels) and the graphics the pointer can hit.
  const Rect& rect() const { return rect_; }
  const std::vector<Hit>& hits() const { return hits_; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class UiSystem;

  Rect rect_;
  std::vector<Hit> hits_;
  UiSystem* system_ = nullptr;
  int systemIndex_ = -1;
};

}  // namespace engine
