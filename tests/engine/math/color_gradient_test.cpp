/*
 * Checks color arithmetic, interpolation and grayscale, then the gradients built on colors. A
 * gradient keeps color keys and alpha keys in separate lists, evaluates each at the given time,
 * and joins the results into one color. Times outside the keys hold the nearest end value, and an
 * empty list falls back to white or to full alpha.
 */
#include <gtest/gtest.h>

#include "engine/math/color.h"
#include "engine/math/gradient.h"

namespace engine {
namespace {

// Compares with a small tolerance because channel arithmetic rounds. The checks are non-fatal, so
// one call can report several wrong channels, each labelled with what.
void expectColorNear(const Color& actual, const Color& expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

TEST(ColorArithmetic, WorksPerChannelIncludingAlpha) {
  const Color a{0.2f, 0.4f, 0.6f, 0.8f};
  const Color b{0.5f, 0.5f, 0.5f, 0.5f};
  expectColorNear(a + b, {0.7f, 0.9f, 1.1f, 1.3f}, "sum keeps values above 1");
  expectColorNear(a - b, {-0.3f, -0.1f, 0.1f, 0.3f}, "difference");
  expectColorNear(a * b, {0.1f, 0.2f, 0.3f, 0.4f}, "modulate");
  expectColorNear(a * 2.0f, {0.4f, 0.8f, 1.2f, 1.6f}, "scale");
  expectColorNear(2.0f * a, a * 2.0f, "scale commutes");
  expectColorNear(a / 2.0f, {0.1f, 0.2f, 0.3f, 0.4f}, "divide");
  EXPECT_EQ(Color{}, Color::black());
  // Both have zero red, green and blue; they differ in alpha, which is 1 for black and 0 for
  // clear.
  EXPECT_NE(Color::black(), Color::clear());
  EXPECT_EQ(Color::clear().a, 0.0f);
}

TEST(ColorLerp, ClampsT) {
  expectColorNear(Color::lerp(Color::black(), Color::white(), 0.25f), {0.25f, 0.25f, 0.25f, 1},
                  "quarter");
  // Exact equality is possible here because a t outside 0 to 1 is clamped and yields the endpoint
  // itself.
  EXPECT_EQ(Color::lerp(Color::red(), Color::blue(), 2.0f), Color::blue());
  EXPECT_EQ(Color::lerp(Color::red(), Color::blue(), -1.0f), Color::red());
  expectColorNear(Color::lerp(Color::clear(), Color::white(), 0.5f), {0.5f, 0.5f, 0.5f, 0.5f},
                  "alpha blends too");
}

TEST(ColorGrayscale, UsesLumaWeights) {
  EXPECT_NEAR(Color::white().grayscale(), 1.0f, 1e-6f);
  EXPECT_EQ(Color::black().grayscale(), 0.0f);
  EXPECT_GT(Color::green().grayscale(), Color::red().grayscale());
  EXPECT_GT(Color::red().grayscale(), Color::blue().grayscale());
  EXPECT_NEAR(Color::gray().grayscale(), 0.5f, 1e-6f);
  // Yellow is full red plus full green, so its gray value is the sum of those two weights, 0.299 +
  // 0.587 = 0.886.
  EXPECT_NEAR(Color::yellow().grayscale(), 0.886f, 1e-6f);
}

TEST(GradientEvaluate, DefaultIsOpaqueWhite) {
  const Gradient g;
  for (const float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) {
    EXPECT_EQ(g.evaluate(t), Color::white()) << t;
  }
}

TEST(GradientEvaluate, BlendsColorAndAlphaKeysIndependently) {
  Gradient g;
  // At t = 0.25 the color is halfway from red to green, (0.5, 0.5, 0), while alpha is a quarter of
  // the way from 1 to 0, giving 0.75. The two lists need neither the same length nor the same
  // times.
  g.setKeys({{Color::red(), 0.0f}, {Color::green(), 0.5f}, {Color::blue(), 1.0f}},
            {{1.0f, 0.0f}, {0.0f, 1.0f}});
  struct Case {
    float t;
    Color expected;
  };
  const Case cases[] = {
      {0.0f, {1, 0, 0, 1}},    {0.25f, {0.5f, 0.5f, 0, 0.75f}},
      {0.5f, {0, 1, 0, 0.5f}}, {0.75f, {0, 0.5f, 0.5f, 0.25f}},
      {1.0f, {0, 0, 1, 0}},    {-3.0f, {1, 0, 0, 1}},
      {7.0f, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    expectColorNear(g.evaluate(c.t), c.expected, "gradient");
  }
}

TEST(GradientEvaluate, SortsKeysIgnoresKeyAlphaAndHoldsEnds) {
  Gradient g;
  // The keys are given in reverse order, and their own alpha of 0 must not reach the result. After
  // sorting, t = 0.5 lies at (0.5 - 0.2) / 0.6 = 0.5 between them.
  g.setKeys({{Color{0, 0, 1, 0}, 0.8f}, {Color{1, 0, 0, 0}, 0.2f}}, {});
  EXPECT_EQ(g.colorKeys().front().time, 0.2f);
  expectColorNear(g.evaluate(0.0f), {1, 0, 0, 1}, "before first key, alpha defaults to 1");
  expectColorNear(g.evaluate(0.5f), {0.5f, 0, 0.5f, 1}, "middle");
  expectColorNear(g.evaluate(1.0f), {0, 0, 1, 1}, "after last key");

  Gradient alphaOnly;
  // An alpha key is written as alpha, then time. This single key holds 0.25 at all times, and the
  // empty color list gives white.
  alphaOnly.setKeys({}, {{0.25f, 0.5f}});
  EXPECT_EQ(alphaOnly.evaluate(0.9f), (Color{1, 1, 1, 0.25f}));
}

TEST(GradientEquality, ComparesKeys) {
  Gradient a, b;
  EXPECT_EQ(a, b);
  // One differing list would be enough to break equality; setting the same keys on b restores it.
  a.setKeys({{Color::red(), 0.0f}}, {{0.5f, 0.0f}});
  EXPECT_NE(a, b);
  b.setKeys({{Color::red(), 0.0f}}, {{0.5f, 0.0f}});
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace engine
