/*
 * Checks that color operators, interpolation and grayscale treat channels as plain floats, with
 * near used wherever rounding can creep in. Endpoints and named colors are compared exactly, since
 * no rounding is expected there.
 */
#include "engine/math/color.h"

#include <gtest/gtest.h>

#include "tests/support/math_matchers.h"

namespace engine {
namespace {

using test_support::near;

TEST(ColorArithmetic, WorksPerChannelIncludingAlpha) {
  const Color a{0.2f, 0.4f, 0.6f, 0.8f};
  const Color b{0.5f, 0.5f, 0.5f, 0.5f};
  // Sums may exceed 1, as blue (1.1) and alpha (1.3) do here; differences may likewise fall below
  // 0.
  EXPECT_TRUE(near(a + b, {0.7f, 0.9f, 1.1f, 1.3f})) << "sum keeps values above 1";
  EXPECT_TRUE(near(a - b, {-0.3f, -0.1f, 0.1f, 0.3f})) << "difference";
  EXPECT_TRUE(near(a * b, {0.1f, 0.2f, 0.3f, 0.4f})) << "modulate";
  EXPECT_TRUE(near(a * 2.0f, {0.4f, 0.8f, 1.2f, 1.6f})) << "scale";
  EXPECT_TRUE(near(2.0f * a, a * 2.0f)) << "scale commutes";
  EXPECT_TRUE(near(a / 2.0f, {0.1f, 0.2f, 0.3f, 0.4f})) << "divide";
  // A default color is opaque black, not transparent: its alpha is 1.
  EXPECT_EQ(Color{}, Color::black());
  EXPECT_NE(Color::black(), Color::clear());
  EXPECT_EQ(Color::clear().a, 0.0f);
}

TEST(ColorLerp, ClampsT) {
  EXPECT_TRUE(near(Color::lerp(Color::black(), Color::white(), 0.25f), {0.25f, 0.25f, 0.25f, 1}))
      << "quarter";
  EXPECT_EQ(Color::lerp(Color::red(), Color::blue(), 2.0f), Color::blue());
  EXPECT_EQ(Color::lerp(Color::red(), Color::blue(), -1.0f), Color::red());
  // Alpha takes part in the blend, going from 0 to 0.5 along with the other channels.
  EXPECT_TRUE(near(Color::lerp(Color::clear(), Color::white(), 0.5f), {0.5f, 0.5f, 0.5f, 0.5f}))
      << "alpha blends too";
}

TEST(ColorGrayscale, UsesLumaWeights) {
  EXPECT_NEAR(Color::white().grayscale(), 1.0f, 1e-6f);
  EXPECT_EQ(Color::black().grayscale(), 0.0f);
  EXPECT_GT(Color::green().grayscale(), Color::red().grayscale());
  EXPECT_GT(Color::red().grayscale(), Color::blue().grayscale());
  // The three weights add up to 1, so equal channels of 0.5 keep their value.
  EXPECT_NEAR(Color::gray().grayscale(), 0.5f, 1e-6f);
  EXPECT_NEAR(Color::yellow().grayscale(), 0.886f, 1e-6f);
}

}  // namespace
}  // namespace engine
