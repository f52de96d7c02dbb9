/*
 * Pins down the scalar helpers for comparison, wrapping, interpolation, rounding and damping,
 * mostly through tables of inputs and expected results. The edge rows matter most: negative times,
 * exact halves, infinities, NaN and empty ranges. The damping tests differ in that they feed
 * position and velocity back in step after step, so they check the whole path as well as its end.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

struct ApproxCase {
  float a, b;
  bool equal;
};

TEST(MathfApproximately, FollowsRelativeRuleWithTinyAbsoluteFloor) {
  // The tolerance grows with the values: at 1e30 a gap of 5e23 is accepted because it is 5e-7 of
  // the size, while a relative gap of 1e-5 is not. Equal infinities need care, since their
  // difference is NaN and would fail a test based on subtraction alone.
  const ApproxCase cases[] = {
      {1.0f, 1.0f + 1e-7f, true},
      {1.0f, 1.00001f, false},
      {0.0f, 1e-45f, true},   // one denormal step
      {0.0f, 1e-40f, false},  // far above the 8 * denorm_min floor
      {-0.0f, 0.0f, true},
      {1e30f, 1.0000005e30f, true},
      {1e30f, 1.00001e30f, false},
      {-1e30f, -1.0000005e30f, true},
      {1.0f, -1.0f, false},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), true},
      {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mathf::approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(mathf::approximately(c.b, c.a), c.equal) << "symmetry: " << c.b << " vs " << c.a;
  }
}

TEST(MathfWrap, RepeatAndPingPongHandleNegativeTime) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // repeat has period length, pingPong has period 2 * length and runs backwards in its second
  // half. For t = -0.5 and length 2, repeat gives 1.5; pingPong first wraps to 3.5 in a period of
  // 4, then reflects to 4 - 3.5 = 0.5.
  const Case cases[] = {
      {0.5f, 2.0f, 0.5f, 0.5f},  {2.5f, 2.0f, 0.5f, 1.5f},  {-0.5f, 2.0f, 1.5f, 0.5f},
      {-2.5f, 2.0f, 1.5f, 1.5f}, {-4.0f, 2.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 1.0f, 1.0f},
      {-3.0f, 2.0f, 1.0f, 1.0f}, {5.0f, 2.0f, 1.0f, 1.0f},  {-7.25f, 1.0f, 0.75f, 0.75f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(mathf::repeat(c.t, c.length), c.repeat) << "repeat(" << c.t << ")";
    EXPECT_FLOAT_EQ(mathf::pingPong(c.t, c.length), c.pingPong) << "pingPong(" << c.t << ")";
  }
  // Rounding must not leak outside 0..length for tiny negative inputs.
  const float tiny = mathf::repeat(-1e-9f, 1.0f);
  // In float, 1 - 1e-9 rounds to 1, so the result may equal the length itself; the upper bound is
  // therefore inclusive.
  EXPECT_GE(tiny, 0.0f);
  EXPECT_LE(tiny, 1.0f);
}

TEST(MathfWrap, DeltaAngleTakesTheShortWay) {
  struct Case {
    float current, target, delta;
  };
  // Results lie above -180 and up to 180 inclusive, so a half turn comes out positive from either
  // side. From 0 to 190 the raw difference of 190 exceeds 180 and becomes 190 - 360 = -170.
  const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180},  {0, -180, 180},
                        {0, 190, -170}, {0, 540, 180}, {-720, 30, 30}, {45, 45, 0}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(mathf::deltaAngle(c.current, c.target), c.delta)
        << c.current << " -> " << c.target;
  }
}

TEST(MathfInterpolation, ClampedVariantsStayInRange) {
  EXPECT_FLOAT_EQ(mathf::lerp(2, 4, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(mathf::lerp(2, 4, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(mathf::lerp(2, 4, -0.5f), 2.0f);
  EXPECT_FLOAT_EQ(mathf::lerpUnclamped(2, 4, 1.5f), 5.0f);
  EXPECT_FLOAT_EQ(mathf::lerpUnclamped(2, 4, -0.5f), 1.0f);
  EXPECT_FLOAT_EQ(mathf::inverseLerp(2, 4, 3), 0.5f);
  // A descending range works too: (3.5 - 4) / (2 - 4) = 0.25.
  EXPECT_FLOAT_EQ(mathf::inverseLerp(4, 2, 3.5f), 0.25f);
  EXPECT_FLOAT_EQ(mathf::inverseLerp(2, 4, 9), 1.0f);
  EXPECT_FLOAT_EQ(mathf::inverseLerp(2, 2, 2), 0.0f);  // no division by zero
  EXPECT_FLOAT_EQ(mathf::clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(mathf::clamp(-5.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(mathf::clamp(7, 0, 5), 5);
  EXPECT_EQ(mathf::clamp(-7, 0, 5), 0);
  EXPECT_FLOAT_EQ(mathf::clamp01(0.3f), 0.3f);
}

TEST(MathfInterpolation, MoveTowardsNeverOvershoots) {
  EXPECT_FLOAT_EQ(mathf::moveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(mathf::moveTowards(0, -10, 3), -3);
  EXPECT_FLOAT_EQ(mathf::moveTowards(9, 10, 3), 10);
  EXPECT_FLOAT_EQ(mathf::moveTowards(10, 10, 3), 10);
}

TEST(MathfRounding, RoundsHalvesToEvenAndSaturates) {
  struct Case {
    float v;
    int rounded, floored;
  };
  // Halves go to the even neighbour, so 0.5 and 2.5 round down to 0 and 2 while 1.5 rounds up to
  // 2. Flooring goes towards minus infinity, which is why -0.1 gives -1 where truncation would
  // give 0.
  const Case cases[] = {{0.5f, 0, 0},    {1.5f, 2, 1},    {2.5f, 2, 2}, {-0.5f, 0, -1},
                        {-1.5f, -2, -2}, {-2.5f, -2, -3}, {2.4f, 2, 2}, {2.6f, 3, 2},
                        {-2.6f, -3, -3}, {-0.1f, 0, -1},  {7.0f, 7, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(mathf::roundToInt(c.v), c.rounded) << c.v;
    EXPECT_EQ(mathf::floorToInt(c.v), c.floored) << c.v;
  }
  // Converting an out-of-range float or a NaN to int is undefined in C++, so these results depend
  // on a check made before the cast.
  EXPECT_EQ(mathf::roundToInt(1e20f), std::numeric_limits<int>::max());
  EXPECT_EQ(mathf::floorToInt(-1e20f), std::numeric_limits<int>::min());
  EXPECT_EQ(mathf::roundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathfSign, ZeroCountsAsPositive) {
  EXPECT_EQ(mathf::sign(0.0f), 1.0f);
  EXPECT_EQ(mathf::sign(-0.0f), 1.0f);
  EXPECT_EQ(mathf::sign(3.0f), 1.0f);
  EXPECT_EQ(mathf::sign(-1e-30f), -1.0f);
}

TEST(MathfConstants, MatchEngineValues) {
  EXPECT_EQ(kPi, 3.1415927f);
  EXPECT_EQ(mathf::kRad2Deg, 57.29578f);
  EXPECT_FLOAT_EQ(mathf::kDeg2Rad * 180.0f, kPi);
  // This is the smallest positive denormal, not the much larger machine epsilon that
  // std::numeric_limits calls epsilon().
  EXPECT_EQ(mathf::kEpsilon, std::numeric_limits<float>::denorm_min());
}

TEST(MathfSmoothDamp, ConvergesMonotonicallyWithoutOvershoot) {
  for (const float dt : {1.0f / 120.0f, 1.0f / 60.0f, 0.1f, 1.0f}) {
    float current = 0.0f;
    float velocity = 0.0f;
    float previous = current;
    // Covers roughly three seconds, ten times the smoothing time, whatever the step: dt = 1 takes
    // 4 iterations.
    for (int i = 0; i < static_cast<int>(3.0f / dt) + 1; ++i) {
      // velocity is both input and output and carries the motion from one step to the next, so it
      // has to live outside the loop.
      current = mathf::smoothDamp(current, 10.0f, velocity, 0.3f, dt);
      ASSERT_LE(current, 10.0f) << "overshoot at step " << i << " dt " << dt;
      ASSERT_GE(current, previous) << "moved backwards at step " << i << " dt " << dt;
      previous = current;
    }
    EXPECT_NEAR(current, 10.0f, 1e-3f) << "dt " << dt;
  }
}

TEST(MathfSmoothDamp, ApproachesFromAboveAndRespectsSpeedLimit) {
  float current = 10.0f;
  float velocity = 0.0f;
  for (int i = 0; i < 600; ++i) {
    current = mathf::smoothDamp(current, -5.0f, velocity, 0.2f, 1.0f / 60.0f);
    ASSERT_GE(current, -5.0f);
  }
  EXPECT_NEAR(current, -5.0f, 1e-3f);

  // Limited to 2 units per second: after one second it cannot be much past 2.
  current = 0.0f;
  // Clears the speed left over from the first approach, which pointed the other way.
  velocity = 0.0f;
  for (int i = 0; i < 60; ++i) {
    current = mathf::smoothDamp(current, 100.0f, velocity, 0.3f, 2.0f, 1.0f / 60.0f);
  }
  EXPECT_GT(current, 1.0f);
  EXPECT_LE(current, 2.05f);
}

TEST(MathfSmoothDamp, FastApproachStopsExactlyAtTarget) {
  // At this speed an undamped step of 0.1 would travel 10 units, past the target at 5. The result
  // must be the exact target, with the velocity dropped to zero so that the next step does not
  // carry on beyond it.
  float velocity = 100.0f;
  EXPECT_EQ(mathf::smoothDamp(0.0f, 5.0f, velocity, 0.3f, 0.1f), 5.0f);
  EXPECT_EQ(velocity, 0.0f);
  velocity = -100.0f;
  EXPECT_EQ(mathf::smoothDamp(0.0f, -5.0f, velocity, 0.3f, 0.1f), -5.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfSmoothDamp, ZeroDeltaTimeChangesNothing) {
  float velocity = 1.5f;
  // With no elapsed time, a velocity computed as distance over time would be 0 / 0, so both values
  // have to come back untouched.
  EXPECT_EQ(mathf::smoothDamp(3.0f, 10.0f, velocity, 0.3f, 0.0f), 3.0f);
  EXPECT_EQ(velocity, 1.5f);
}

}  // namespace
}  // namespace engine
