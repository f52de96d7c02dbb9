/*
 * Appends one quad with the faded colour and the full texture range, or nothing when the rectangle
 * has no area.
 */
#include "engine/ui/ui_image.h"

#include "engine/render/ui_geometry.h"

namespace engine {

void UiImage::populate(UiGeometry& out, const Rect& rect, float alpha) {
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  Color c = color();
  c.a *= alpha;
  out.addImage(rect, 0.0f, Rect{0.0f, 0.0f, 1.0f, 1.0f}, toColor32(c), texture_.get());
}

}  // namespace engine
