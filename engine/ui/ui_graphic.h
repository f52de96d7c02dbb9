// The base of what a canvas draws (images, texts): a colour, whether the pointer can hit it, and
// the rectangle and canvas of its last layout. The canvas calls populate() each frame with the
// element's rectangle and the alpha of the canvas groups above it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace engine {

class Canvas;
class RectTransform;
class UiGeometry;

class UiGraphic : public Component {
 public:
  UiGraphic() = default;
  UiGraphic(const UiGraphic& other);

  const Color& color() const { return color_; }
  virtual void setColor(Color c) { color_ = c; }
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

  // The rect transform on its object, which sizes and places it (none: its parent's rectangle).
  RectTransform* rectTransform() const;

  // From the last layout (none before it).
  const Rect& canvasRect() const { return canvasRect_; }
  Canvas* canvas() const;

 protected:
  friend class UiSystem;

  // Appends the element's quads, `rect` in canvas units, colours' alpha times `alpha`.
  virtual void populate(UiGeometry& out, const Rect& rect, float alpha) = 0;

 private:
  Color color_ = Color::white();
  bool raycastTarget_ = true;
  Rect canvasRect_;
  Ref<Canvas> canvas_;
};

}  // namespace engine
