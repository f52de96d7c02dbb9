/*
 * Turns anchors, size delta and pivot into a rectangle by plain arithmetic on the parent rectangle
 * passed in. placeIn() stores nothing, while rect() works from canvasRect_, so it does not follow
 * a setter until that stored rectangle is written again.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

namespace engine {

RectTransform::RectTransform(const RectTransform& other)
    : Component(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      anchoredPosition_(other.anchoredPosition_),
      sizeDelta_(other.sizeDelta_),
      pivot_(other.pivot_),
      canvasRect_(other.canvasRect_) {}

// The pivot can stay as it is: with no offset and no size delta its share of the span cancels out
// in placeIn().
void RectTransform::stretch() {
  anchorMin_ = {0.0f, 0.0f};
  anchorMax_ = {1.0f, 1.0f};
  anchoredPosition_ = {};
  sizeDelta_ = {};
}

Rect RectTransform::placeIn(const Rect& parent) const {
  const float x0 = parent.x + anchorMin_.x * parent.width;
  const float x1 = parent.x + anchorMax_.x * parent.width;
  const float y0 = parent.y + anchorMin_.y * parent.height;
  const float y1 = parent.y + anchorMax_.y * parent.height;
  const float width = std::max(x1 - x0 + sizeDelta_.x, 0.0f);
  const float height = std::max(y1 - y0 + sizeDelta_.y, 0.0f);
  // The pivot sits at the anchors' reference point (the pivot's fraction of their span), moved.
  const float px = x0 + (x1 - x0) * pivot_.x + anchoredPosition_.x;
  const float py = y0 + (y1 - y0) * pivot_.y + anchoredPosition_.y;
  // In a parent at x 0 of width 200, anchors and pivot of 0.5 and a size of 100 give px = 100 and
  // a left edge at 50.
  return {px - pivot_.x * width, py - pivot_.y * height, width, height};
}

Rect RectTransform::rect() const {
  return {-pivot_.x * canvasRect_.width, -pivot_.y * canvasRect_.height, canvasRect_.width,
          canvasRect_.height};
}

}  // namespace engine
