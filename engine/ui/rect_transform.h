// Where a UI element sits in its parent's rectangle: anchors (fractions of the parent's
// rectangle, min and max), a size added to the anchors' span, a position of the pivot relative to
// the anchors' reference point, and the pivot (a fraction of the element's own rectangle). The
// canvas lays its elements out each frame from these alone; an element's transform pose is not
// read. Rectangles are in the canvas's units with y up.
#pragma once

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class RectTransform : public Component {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform& other);

  Vector2 anchorMin() const { return anchorMin_; }
  void setAnchorMin(Vector2 a) { anchorMin_ = a; }
  Vector2 anchorMax() const { return anchorMax_; }
  void setAnchorMax(Vector2 a) { anchorMax_ = a; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void setAnchoredPosition(Vector2 p) { anchoredPosition_ = p; }
  // Added to the anchors' span: the element's size when both anchors coincide.
  Vector2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(Vector2 s) { sizeDelta_ = s; }
  Vector2 pivot() const { return pivot_; }
  void setPivot(Vector2 p) { pivot_ = p; }
  // Anchors on the parent's corners, no offset: the element fills its parent.
  void stretch();

  // The rectangle a parent rectangle gives this element (sizes below zero read as zero).
  Rect placeIn(const Rect& parent) const;

  // From the canvas's last layout: the rectangle in canvas space, and relative to the pivot.
  const Rect& canvasRect() const { return canvasRect_; }
  Rect rect() const;

 private:
  friend class UiSystem;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100.0f, 100.0f};
  Vector2 pivot_{0.5f, 0.5f};
  Rect canvasRect_;
};

}  // namespace engine
