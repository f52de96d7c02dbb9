/*
 * Funnels changes of the value, the range and the whole-number setting through set(), which
 * clamps, compares with the stored value, moves the fill and then raises the event if asked. The
 * range setters pass the stored value through again, so narrowing the range can itself raise
 * onValueChanged.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Slider::Slider(const Slider& other)
    : Component(other),
      onValueChanged(other.onValueChanged),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      value_(other.value_),
      wholeNumbers_(other.wholeNumbers_),
      fill_(other.fill_) {}

float Slider::clamped(float v) const {
  // The minimum may lie above the maximum, and std::clamp needs its bounds in order.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  if (std::isnan(v)) return minValue_;
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::set(float v, bool notify) {
  const float next = clamped(v);
  if (next == value_) {
    // The fraction can move while the value does not: a value of 1 fills all of 0..1 but a quarter
    // of 0..4.
    updateFill();
    return;
  }
  value_ = next;
  // The value and the fill are both up to date before handlers run.
  updateFill();
  if (notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::setMinValue(float v) {
  minValue_ = v;
  set(value_, true);
}

void Slider::setMaxValue(float v) {
  maxValue_ = v;
  set(value_, true);
}

void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  set(value_, true);
}

float Slider::normalizedValue() const {
  const float span = maxValue_ - minValue_;
  // Keeps the division from a zero span. A reversed range still works: 2.5 in 10..0 gives -7.5 /
  // -10 = 0.75.
  if (std::abs(span) <= 1e-12f) return 0.0f;
  return mathf::clamp01((value_ - minValue_) / span);
}

void Slider::setNormalizedValue(float t) {
  setValue(minValue_ + (maxValue_ - minValue_) * mathf::clamp01(t));
}

RectTransform* Slider::fillRect() const { return fill_.get(); }

void Slider::setFillRect(Ref<RectTransform> fill) {
  fill_ = std::move(fill);
  updateFill();
}

void Slider::updateFill() {
  RectTransform* fill = fill_.get();
  if (fill == nullptr) return;
  fill->setAnchorMin({0.0f, 0.0f});
  fill->setAnchorMax({normalizedValue(), 1.0f});
}

}  // namespace engine
