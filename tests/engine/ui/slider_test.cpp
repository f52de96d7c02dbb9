/*
 * Checks that a slider clamps its value to its range, sizes a fill rectangle to match and reports
 * changes. The fixture records reports in order, so a missing or repeated one shows up in the
 * comparison.
 */
#include "engine/ui/slider.h"

#include <limits>
#include <vector>

#include "ui_test_support.h"

namespace engine::test {
namespace {

class SliderTest : public UiTest {
 protected:
  SliderTest() {
    slider.setFillRect(fill);
    slider.onValueChanged.addListener([this](float v) { changes.push_back(v); });
  }

  Slider& slider = world.createObject("Slider").addComponent<Slider>();
  RectTransform& fill = world.createObject("Fill").addComponent<RectTransform>();
  std::vector<float> changes;
};

TEST_F(SliderTest, ValuesAreClampedIntoTheRange) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float min, max;
    bool whole;
    float set, expected;
  };
  // Infinities end at the nearer bound, but NaN compares with nothing and needs its own rule.
  // Range 10 to 0 still caps 12 at 10.
  const Case cases[] = {
      {"inside", 0, 1, false, 0.25f, 0.25f},
      {"above", 0, 1, false, 2.0f, 1.0f},
      {"below", 0, 1, false, -3.0f, 0.0f},
      {"an infinite distance", 0, 10, false, kInf, 10.0f},
      {"minus infinity", 0, 10, false, -kInf, 0.0f},
      {"not a number reads as the minimum", 2, 10, false, std::nanf(""), 2.0f},
      {"whole numbers round", 0, 10, true, 3.6f, 4.0f},
      {"a reversed range still bounds it", 10, 0, false, 12.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    slider.setWholeNumbers(c.whole);
    slider.setMinValue(c.min);
    slider.setMaxValue(c.max);
    // Set after the range, because changing a bound clamps the value already there.
    slider.setValue(c.set);
    EXPECT_EQ(slider.value(), c.expected);
  }
}

TEST_F(SliderTest, ChangingTheRangeReclampsAndTheFillFollowsTheValue) {
  slider.setMaxValue(4.0f);
  slider.setValue(3.0f);
  EXPECT_EQ(fill.anchorMin(), (Vector2{0, 0}));
  // The fill's right anchor is the normalised value, 3 / 4.
  EXPECT_EQ(fill.anchorMax(), (Vector2{0.75f, 1}));
  slider.setMaxValue(2.0f);
  EXPECT_EQ(slider.value(), 2.0f);
  EXPECT_EQ(fill.anchorMax().x, 1.0f);
  slider.setNormalizedValue(0.5f);
  EXPECT_EQ(slider.value(), 1.0f);
  slider.setMinValue(2.0f);
  // Both bounds are 2, so dividing by the range would divide by zero.
  EXPECT_EQ(slider.normalizedValue(), 0.0f);  // an empty range
  // Range changes report too: the new maximum forces 3 to 2 and the new minimum 1 to 2.
  EXPECT_EQ(changes, (std::vector<float>{3.0f, 2.0f, 1.0f, 2.0f}));
}

TEST_F(SliderTest, OnlyAChangedValueIsReported) {
  slider.setValue(0.5f);
  slider.setValue(0.5f);
  // Clamped to 1, which differs from 0.5 and is reported; the 9 below clamps to the same 1 and is
  // not.
  slider.setValue(7.0f);
  slider.setValue(9.0f);  // still the maximum
  slider.setValueWithoutNotify(0.1f);
  EXPECT_EQ(changes, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(slider.value(), 0.1f);
}

}  // namespace
}  // namespace engine::test
