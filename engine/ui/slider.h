// A value between a minimum and a maximum, shown by a fill: the fill's rect transform spans the
// slider's rectangle from the left up to the value's fraction. Values set outside the range are
// clamped into it (not-a-number reads as the minimum); changing the value raises onValueChanged.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {

class RectTransform;

class Slider : public Component {
 public:
  Slider() = default;
  Slider(const Slider& other);

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  // The value is clamped into the new range.
  void setMinValue(float v);
  void setMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool on);

  float value() const { return value_; }
  void setValue(float v);
  // Without raising onValueChanged.
  void setValueWithoutNotify(float v);
  // 0 at the minimum, 1 at the maximum (0 for an empty range).
  float normalizedValue() const;
  void setNormalizedValue(float t);

  RectTransform* fillRect() const;
  void setFillRect(Ref<RectTransform> fill);

  Event<float> onValueChanged;

 private:
  float clamped(float v) const;
  void set(float v, bool notify);
  void updateFill();

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  float value_ = 0.0f;
  bool wholeNumbers_ = false;
  Ref<RectTransform> fill_;
};

}  // namespace engine
