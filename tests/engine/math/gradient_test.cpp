/*
 * Checks a gradient that is sampled at a time and returns a blended color. Tests fill it with
 * separate lists of color and alpha keys, then compare samples between, on and outside the key
 * times. They also fix what an empty list falls back to.
 */
#include "engine/math/gradient.h"

#include <gtest/gtest.h>

#include "engine/math/color.h"
#include "tests/support/math_matchers.h"

namespace engine {
namespace {

using test_support::near;

TEST(GradientEvaluate, DefaultIsOpaqueWhite) {
  const Gradient g;
  for (const float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) {
    EXPECT_EQ(g.evaluate(t), Color::white()) << t;
  }
}

TEST(GradientEvaluate, BlendsColorAndAlphaKeysIndependently) {
  Gradient g;
  g.setKeys({{Color::red(), 0.0f}, {Color::green(), 0.5f}, {Color::blue(), 1.0f}},
            {{1.0f, 0.0f}, {0.0f, 1.0f}});
  struct Case {
    float t;
    Color expected;
  };
  // At t = 0.25 the color is halfway between the keys at 0 and 0.5, while alpha runs over 0 to 1
  // and has lost just a quarter: 0.75.
  const Case cases[] = {
      {0.0f, {1, 0, 0, 1}},    {0.25f, {0.5f, 0.5f, 0, 0.75f}},
      {0.5f, {0, 1, 0, 0.5f}}, {0.75f, {0, 0.5f, 0.5f, 0.25f}},
      {1.0f, {0, 0, 1, 0}},    {-3.0f, {1, 0, 0, 1}},
      {7.0f, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(near(g.evaluate(c.t), c.expected)) << "gradient";
  }
}

TEST(GradientEvaluate, SortsKeysIgnoresKeyAlphaAndHoldsEnds) {
  Gradient g;
  // The times are given in descending order, so sampling needs them sorted first; 0.5 is then
  // midway between 0.2 and 0.8.
  g.setKeys({{Color{0, 0, 1, 0}, 0.8f}, {Color{1, 0, 0, 0}, 0.2f}}, {});
  EXPECT_EQ(g.colorKeys().front().time, 0.2f);
  EXPECT_TRUE(near(g.evaluate(0.0f), {1, 0, 0, 1})) << "before first key, alpha defaults to 1";
  EXPECT_TRUE(near(g.evaluate(0.5f), {0.5f, 0, 0.5f, 1})) << "middle";
  EXPECT_TRUE(near(g.evaluate(1.0f), {0, 0, 1, 1})) << "after last key";

  Gradient alphaOnly;
  alphaOnly.setKeys({}, {{0.25f, 0.5f}});
  EXPECT_EQ(alphaOnly.evaluate(0.9f), (Color{1, 1, 1, 0.25f}));
}

TEST(GradientEquality, ComparesKeys) {
  Gradient a, b;
  EXPECT_EQ(a, b);
  a.setKeys({{Color::red(), 0.0f}}, {{0.5f, 0.0f}});
  EXPECT_NE(a, b);
  b.setKeys({{Color::red(), 0.0f}}, {{0.5f, 0.0f}});
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace engine
