/*
 * Fixes the numeric contract of the vector types: axis handedness, component arithmetic, and what
 * happens to lengths too small to give a direction. Results that floats represent exactly are
 * compared with EXPECT_EQ, while rounded ones go through near or a tolerance. Each test builds its
 * own values, so none depends on another having run. The smoothing test is the one that carries
 * state from call to call, through a velocity passed by reference.
 */
#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include "math_test_support.h"

namespace engine {
namespace {

using testing_support::near;

// Going round the cycle right, up, forward, the cross product of two neighbours is the third;
// swapping the operands flips the sign.
TEST(Vector3Basis, CrossFollowsLeftHandedAxes) {
  EXPECT_EQ(Vector3::cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::forward()), Vector3::right());
  EXPECT_EQ(Vector3::cross(Vector3::forward(), Vector3::right()), Vector3::up());
  EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::right()), Vector3::back());
  // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  EXPECT_EQ(Vector3::cross({1, 2, 3}, {4, 5, 6}), (Vector3{-3, 6, -3}));
  EXPECT_EQ(-Vector3::left(), Vector3::right());
  EXPECT_EQ(-Vector3::down(), Vector3::up());
}

TEST(Vector3Arithmetic, OperatorsAndIndexing) {
  Vector3 v{1, 2, 3};
  EXPECT_EQ(v + Vector3::one(), (Vector3{2, 3, 4}));
  EXPECT_EQ(v - Vector3::one(), (Vector3{0, 1, 2}));
  EXPECT_EQ(v * 2.0f, 2.0f * v);
  EXPECT_EQ(v * 2.0f, (Vector3{2, 4, 6}));
  EXPECT_EQ(v / 2.0f, (Vector3{0.5f, 1, 1.5f}));
  EXPECT_EQ(-v, (Vector3{-1, -2, -3}));
  EXPECT_NE(v, (Vector3{1, 2, 3.0001f}));

  v += Vector3{1, 1, 1};
  v -= Vector3{0, 0, 1};
  v *= 2.0f;
  v /= 4.0f;
  // Traced from {1, 2, 3}: {2, 3, 4}, then {2, 3, 3}, then {4, 6, 6}, then {1, 1.5, 1.5}. All of
  // these are exact in binary, so no tolerance is needed.
  EXPECT_EQ(v, (Vector3{1, 1.5f, 1.5f}));

  v[0] = 7.0f;
  v[2] = 9.0f;
  // Reading through a const reference selects the const form of the index operator.
  const Vector3& cv = v;
  EXPECT_EQ(cv[0], 7.0f);
  EXPECT_EQ(cv[1], 1.5f);
  EXPECT_EQ(cv[2], 9.0f);

  EXPECT_EQ(Vector3::scale({1, 2, 3}, {4, 5, 6}), (Vector3{4, 10, 18}));
  EXPECT_EQ(Vector3::min({1, 5, -3}, {2, 4, -4}), (Vector3{1, 4, -4}));
  EXPECT_EQ(Vector3::max({1, 5, -3}, {2, 4, -4}), (Vector3{2, 5, -3}));
}

TEST(Vector3Length, NormalizeTreatsTinyVectorsAsZero) {
  struct Case {
    Vector3 in, out;
  };
  // The cutoff lies between the two x-only inputs: length 2e-5 still gives a unit vector, while
  // 1e-5 gives zero. Below it, {1e-6, 1e-6, 0} has length of about 1.4e-6 and also gives zero.
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},   {{0, 0, -7}, {0, 0, -1}},
      {{2e-5f, 0, 0}, {1, 0, 0}},     {{1e-5f, 0, 0}, {0, 0, 0}},  // at the threshold: no direction
      {{1e-6f, 1e-6f, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(near(c.in.normalized(), c.out, 1e-6f)) << ::testing::PrintToString(c.in);
    Vector3 v = c.in;
    v.normalize();
    // The in-place and the copying form must agree exactly, also for inputs that collapse to zero.
    EXPECT_EQ(v, c.in.normalized());
  }
  EXPECT_FLOAT_EQ((Vector3{2, 3, 6}).magnitude(), 7.0f);
  EXPECT_FLOAT_EQ((Vector3{2, 3, 6}).sqrMagnitude(), 49.0f);
  EXPECT_FLOAT_EQ(Vector3::distance({1, 1, 1}, {3, 4, 7}), 7.0f);
}

TEST(Vector3Angle, DegreesBetweenDirections) {
  struct Case {
    Vector3 a, b;
    float deg;
  };
  // Lengths other than 1 must not affect the angle. Where an input is too short to have a
  // direction the answer is 0, even for the perpendicular 1e-9 pair, which would otherwise be 90.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 90}, {{1, 0, 0}, {-2, 0, 0}, 180}, {{1, 1, 0}, {3, 0, 0}, 45},
      {{0, 0, 5}, {0, 0, 1}, 0},  {{0, 0, 0}, {1, 0, 0}, 0},    {{1e-9f, 0, 0}, {0, 1e-9f, 0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Vector3::angle(c.a, c.b), c.deg, 1e-3f)
        << ::testing::PrintToString(c.a) << " " << ::testing::PrintToString(c.b);
  }
}

TEST(Vector3Projection, ProjectAndProjectOnPlaneSplitTheVector) {
  const Vector3 v{3, 4, 5};
  const Vector3 n{0, 2, 0};  // not unit length on purpose
  // The length of n cancels out: dot(v, n) = 8 and dot(n, n) = 4, so the result is 2 * n = {0, 4,
  // 0}.
  EXPECT_TRUE(near(Vector3::project(v, n), {0, 4, 0}));
  EXPECT_TRUE(near(Vector3::projectOnPlane(v, n), {3, 0, 5}));
  EXPECT_TRUE(near(Vector3::project(v, n) + Vector3::projectOnPlane(v, n), v));
  // A zero axis would mean dividing by zero; the result has to be the zero vector instead.
  EXPECT_EQ(Vector3::project(v, Vector3::zero()), Vector3::zero());
}

TEST(Vector3Interpolation, LerpClampsAndUnclampedExtrapolates) {
  const Vector3 a{0, 0, 0}, b{2, 4, -2};
  EXPECT_EQ(Vector3::lerp(a, b, 0.5f), (Vector3{1, 2, -1}));
  EXPECT_EQ(Vector3::lerp(a, b, 1.5f), b);
  EXPECT_EQ(Vector3::lerp(a, b, -0.5f), a);
  EXPECT_EQ(Vector3::lerpUnclamped(a, b, 1.5f), (Vector3{3, 6, -3}));
  EXPECT_EQ(Vector3::lerpUnclamped(a, b, -0.5f), (Vector3{-1, -2, 1}));

  EXPECT_TRUE(near(Vector3::moveTowards(a, {0, 10, 0}, 3), {0, 3, 0}));
  // The target is 1 away and the step is 3, so the move ends on the target exactly.
  EXPECT_EQ(Vector3::moveTowards(a, {0, 1, 0}, 3), (Vector3{0, 1, 0}));
  EXPECT_EQ(Vector3::moveTowards(b, b, 0), b);
}

TEST(Vector3SmoothDamp, StaysOnTheLineAndStopsAtTarget) {
  const Vector3 target{3, 4, 0};
  Vector3 current;
  Vector3 velocity;
  float previousDistance = Vector3::distance(current, target);
  // 240 steps of 1/60 s make 4 s, sixteen times the smoothing time of 0.25 s, which leaves ample
  // time to settle.
  for (int i = 0; i < 240; ++i) {
    current = Vector3::smoothDamp(current, target, velocity, 0.25f, 1.0f / 60.0f);
    const float d = Vector3::distance(current, target);
    ASSERT_LE(d, previousDistance) << "step " << i;
    // The motion starts at the origin, so current stays parallel to target, with a zero cross
    // product, as long as it keeps to the line.
    ASSERT_NEAR(Vector3::cross(current, target).magnitude(), 0.0f, 1e-4f) << "left the line";
    // The dot product grows along the line and equals 25, the squared length of target, on
    // arrival; more than that means it went past.
    ASSERT_LE(Vector3::dot(current, target), target.sqrMagnitude() + 1e-4f) << "overshoot";
    previousDistance = d;
  }
  EXPECT_TRUE(near(current, target, 1e-3f));

  // Arriving fast would carry it past the target; it stops exactly there instead.
  Vector3 fast = target * 20.0f;
  // The speed is 100, enough for 10 units in 0.1 s, while the target is only 5 away.
  EXPECT_EQ(Vector3::smoothDamp({}, target, fast, 0.3f, 0.1f), target);
  EXPECT_EQ(fast, Vector3::zero());
}

TEST(Vector3Compare, ApproximatelyEqualUsesDistance) {
  EXPECT_TRUE(approximatelyEqual(Vector3{1, 2, 3}, Vector3{1, 2, 3.000001f}));
  // The default tolerance lies between 1e-6, accepted above, and 1e-4, rejected here.
  EXPECT_FALSE(approximatelyEqual(Vector3{1, 2, 3}, Vector3{1, 2, 3.0001f}));
  EXPECT_TRUE(approximatelyEqual(Vector3{1, 2, 3}, Vector3{1, 2, 3.05f}, 0.1f));
  // Each axis is within tolerance but the distance is not.
  EXPECT_FALSE(approximatelyEqual(Vector3{0, 0, 0}, Vector3{0.8f, 0.8f, 0.8f}, 1.0f));
}

TEST(Vector2, BasicsMatchVector3Semantics) {
  const Vector2 a{3, 4};
  EXPECT_FLOAT_EQ(a.magnitude(), 5.0f);
  EXPECT_EQ(a.normalized(), (Vector2{0.6f, 0.8f}));
  EXPECT_EQ((Vector2{1e-6f, 0}).normalized(), Vector2::zero());
  EXPECT_FLOAT_EQ(Vector2::dot(a, {2, -1}), 2.0f);
  EXPECT_FLOAT_EQ(Vector2::distance(a, Vector2::zero()), 5.0f);
  // A factor of 2 is clamped to 1, so the end point comes back exactly.
  EXPECT_EQ(Vector2::lerp(Vector2::zero(), a, 2.0f), a);
  EXPECT_EQ(a + Vector2::one(), (Vector2{4, 5}));
  EXPECT_EQ(a - Vector2::one(), (Vector2{2, 3}));
  EXPECT_EQ(-a, (Vector2{-3, -4}));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  EXPECT_EQ(a / 2.0f, (Vector2{1.5f, 2}));
}

TEST(Vector4, ConstructionIndexingAndDot) {
  const Vector4 v{Vector3{1, 2, 3}, 4};
  EXPECT_EQ(v, (Vector4{1, 2, 3, 4}));
  EXPECT_EQ(v.xyz(), (Vector3{1, 2, 3}));
  EXPECT_EQ(v[3], 4.0f);
  EXPECT_FLOAT_EQ(Vector4::dot(v, {1, 1, 1, 1}), 10.0f);
  EXPECT_EQ(v * 2.0f - v, v);
  EXPECT_EQ(v / 2.0f + v / 2.0f, v);
  EXPECT_EQ(-v + v, Vector4::zero());
  Vector4 w;
  w[1] = 5;
  // Holds only if a default-constructed vector starts with zeros in every component.
  EXPECT_EQ(w, (Vector4{0, 5, 0, 0}));
}

}  // namespace
}  // namespace engine
