/*
 * Exercises quaternion rotations: building them from axes, Euler angles and directions, reading
 * them back, blending and inverting them. Since q and -q turn vectors identically, most
 * comparisons go through the resulting angle or a rotated vector instead of the components. Exact
 * equality is kept for defined fallbacks such as identity for a zero axis. Several tests sit on
 * inputs where the usual formula divides by zero or has no unique answer, and there they check
 * just the properties that remain fixed.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include "math_test_support.h"

namespace engine {
namespace {

using testing_support::near;
using testing_support::sameRotation;

TEST(QuaternionAxes, PositiveRotationsFollowTheLeftHandedWorld) {
  struct Case {
    float deg;
    Vector3 axis, in, out;
  };
  // For a vector perpendicular to the axis, a positive quarter turn leads to cross(axis, vector):
  // up x forward = right, and right x forward = down. A sign change in the product formula would
  // flip these rows.
  const Case cases[] = {
      {90, Vector3::up(), Vector3::forward(), Vector3::right()},
      {90, Vector3::right(), Vector3::forward(), Vector3::down()},
      {90, Vector3::right(), Vector3::up(), Vector3::forward()},
      {90, Vector3::forward(), Vector3::right(), Vector3::up()},
      {180, Vector3::up(), Vector3::right(), Vector3::left()},
      {-90, Vector3::up(), Vector3::forward(), Vector3::left()},
      {90, {0, 5, 0}, Vector3::forward(), Vector3::right()},  // axis gets normalised
      {360, Vector3::up(), {1, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(near(Quaternion::angleAxis(c.deg, c.axis) * c.in, c.out))
        << c.deg << " about " << ::testing::PrintToString(c.axis);
  }
  // A zero axis cannot be normalised, so the defined result is no rotation.
  EXPECT_EQ(Quaternion::angleAxis(45, Vector3::zero()), Quaternion::identity());
  EXPECT_EQ(Quaternion{}, Quaternion::identity());
  EXPECT_EQ(Quaternion::identity() * (Vector3{1, 2, 3}), (Vector3{1, 2, 3}));
}

TEST(QuaternionEuler, AppliesZThenXThenY) {
  // The right operand acts first, so this product turns about z, then x, then y, with the
  // arguments of euler still given in x, y, z order.
  const Quaternion composed = Quaternion::angleAxis(45, Vector3::up()) *
                              Quaternion::angleAxis(30, Vector3::right()) *
                              Quaternion::angleAxis(60, Vector3::forward());
  const Quaternion e = Quaternion::euler(30, 45, 60);
  EXPECT_TRUE(sameRotation(e, composed, 1e-3f));
  EXPECT_TRUE(sameRotation(Quaternion::euler(Vector3{30, 45, 60}), e, 1e-6f));
  for (const Vector3 v : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0.3f, -2, 5}}) {
    // Applies the three turns to the vector one at a time, which also checks that rotating by a
    // product equals rotating in sequence.
    const Vector3 stepwise = Quaternion::angleAxis(45, Vector3::up()) *
                             (Quaternion::angleAxis(30, Vector3::right()) *
                              (Quaternion::angleAxis(60, Vector3::forward()) * v));
    EXPECT_TRUE(near(e * v, stepwise, 1e-5f));
  }
  // Order checks that do not depend on the composition above.
  EXPECT_TRUE(near(Quaternion::euler(90, 90, 0) * Vector3::forward(), Vector3::down()));
  // The z turn takes right to up, then the x turn takes up to forward. With x first, right would
  // stay put and end at up instead.
  EXPECT_TRUE(near(Quaternion::euler(90, 0, 90) * Vector3::right(), Vector3::forward()));
  EXPECT_TRUE(near(Quaternion::euler(0, 90, 90) * Vector3::right(), Vector3::up()));
}

TEST(QuaternionEuler, ReadBackWrapsIntoZeroTo360) {
  struct Case {
    Vector3 in, expected;
  };
  // The same rotation has two Euler forms: (45, 180, 0) equals (135, 0, 180). Pitches here stay
  // within -90 to 90, and the form with that pitch is the one expected back, wrapped so that -10
  // reads as 350.
  const Case cases[] = {
      {{-10, 370, 0}, {350, 10, 0}},  {{30, 45, 60}, {30, 45, 60}},
      {{0, 0, 0}, {0, 0, 0}},         {{-30, -45, -60}, {330, 315, 300}},
      {{10, 720, -350}, {10, 0, 10}}, {{89, 200, 300}, {89, 200, 300}},
      {{-89, 1, 359}, {271, 1, 359}}, {{0, 0, 180}, {0, 0, 180}},
      {{45, 180, 0}, {45, 180, 0}},
  };
  for (const auto& c : cases) {
    const Vector3 back = Quaternion::euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(back[i], c.expected[i], 2e-3f)
          << "axis " << i << " of " << ::testing::PrintToString(c.in);
    }
  }
  // Angles just below zero must not round up to 360.
  const Vector3 almostZero = Quaternion::euler(0, -1e-6f, 0).eulerAngles();
  // Adding 360 to such a small negative angle rounds to exactly 360 in float, because neighbouring
  // floats there are about 3e-5 apart. Wrapping by addition alone would break the upper bound.
  EXPECT_GE(almostZero.y, 0.0f);
  EXPECT_LT(almostZero.y, 360.0f);
}

TEST(QuaternionEuler, SingularPitchRoundTripsTheRotation) {
  // With pitch at 90 or -90, yaw and roll turn about the same line, so just their combination can
  // be recovered. The rows sit on that point and slightly to both sides of it, and they compare
  // rotations rather than the angles that went in.
  const Vector3 cases[] = {{90, 30, 0},       {90, 30, 40},      {-90, 30, 40},
                           {270, 10, 20},     {89.999f, 30, 40}, {90.001f, 30, 40},
                           {89.9f, 123, 321}, {-89.99f, 5, 300}, {90, 0, 0}};
  for (const Vector3& in : cases) {
    const Quaternion q = Quaternion::euler(in);
    const Vector3 angles = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(angles[i], 0.0f);
      EXPECT_LT(angles[i], 360.0f);
    }
    EXPECT_TRUE(sameRotation(Quaternion::euler(angles), q, 5e-3f))
        << ::testing::PrintToString(in) << " read back as " << ::testing::PrintToString(angles);
  }
  // At exact singularity the split between yaw and roll is a convention; here the turn is expected
  // in y, with z at 0.
  const Vector3 exact = Quaternion::euler(90, 30, 0).eulerAngles();
  EXPECT_NEAR(exact.x, 90, 1e-3f);
  EXPECT_NEAR(exact.y, 30, 1e-3f);
  EXPECT_NEAR(exact.z, 0, 1e-3f);
}

TEST(QuaternionLookRotation, ForwardAndUpLandWhereAsked) {
  struct Case {
    Vector3 forward, up;
  };
  // Includes directions that are not unit length, an up that is not perpendicular to forward, and
  // a forward almost opposite to up, where the cross product is short and loses precision.
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},     {{1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
      {{1, 1, 1}, {0, 1, 0}},     {{0, 0, 3}, {1, 1, 0}}, {{0, -1, 0.01f}, {0, 1, 0}},
      {{-2, 0.5f, 4}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    const Quaternion q = Quaternion::lookRotation(c.forward, c.up);
    const Vector3 f = c.forward.normalized();
    const Vector3 u = q * Vector3::up();
    EXPECT_NEAR(Quaternion::dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(near(q * Vector3::forward(), f, 1e-4f)) << ::testing::PrintToString(c.forward);
    // New up is perpendicular to forward, in the up/forward plane, on up's side.
    EXPECT_NEAR(Vector3::dot(u, f), 0.0f, 1e-4f);
    EXPECT_NEAR(Vector3::dot(u, Vector3::cross(c.up, f).normalized()), 0.0f, 1e-4f);
    // The two zero dot products would also accept the opposite vector, so this sign check is what
    // rules out an upside-down result.
    EXPECT_GT(Vector3::dot(u, c.up), 0.0f);
  }
  EXPECT_TRUE(sameRotation(Quaternion::lookRotation(Vector3::right()),
                           Quaternion::angleAxis(90, Vector3::up())));
}

TEST(QuaternionLookRotation, DegenerateInputsStillGiveRotations) {
  EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
  struct Case {
    Vector3 forward, up;
  };
  // When forward and up are parallel their cross product vanishes and gives no sideways axis, so
  // another has to be chosen. The roll is then arbitrary, and the test demands just a unit
  // quaternion that points forward correctly.
  const Case parallel[] = {{Vector3::up(), Vector3::up()},
                           {Vector3::down(), Vector3::up()},
                           {{0, 7, 0}, Vector3::up()},
                           {{1, 2, 3}, {2, 4, 6}},
                           {{1, 2, 3}, {-1, -2, -3}}};
  for (const auto& [f, up] : parallel) {
    const Quaternion q = Quaternion::lookRotation(f, up);
    EXPECT_NEAR(Quaternion::dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(near(q * Vector3::forward(), f.normalized(), 1e-4f)) << ::testing::PrintToString(f);
  }
  // A zero up vector behaves like a parallel one.
  const Quaternion q = Quaternion::lookRotation(Vector3::right(), Vector3::zero());
  EXPECT_TRUE(near(q * Vector3::forward(), Vector3::right(), 1e-4f));
}

TEST(QuaternionFromTo, RotatesOneDirectionOntoAnother) {
  struct Case {
    Vector3 a, b;
  };
  // The second row of pairs has opposite directions. Their cross product is zero and many half
  // turns fit, so the test checks where the vector lands and not which axis was used.
  const Case cases[] = {{{1, 0, 0}, {0, 1, 0}},  {{0, 0, 2}, {0, 0, 5}},  {{1, 2, 3}, {-3, 1, 0}},
                        {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{0, 1, 0}, {0, -3, 0}}};
  for (const auto& c : cases) {
    const Quaternion q = Quaternion::fromToRotation(c.a, c.b);
    EXPECT_TRUE(near(q * c.a.normalized(), c.b.normalized(), 1e-4f))
        << ::testing::PrintToString(c.a) << " -> " << ::testing::PrintToString(c.b);
    // Landing on b still allows an extra twist about b. Requiring the rotation angle to equal the
    // angle between the vectors excludes it.
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), q), Vector3::angle(c.a, c.b), 1e-2f);
  }
  EXPECT_EQ(Quaternion::fromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(QuaternionAngle, MeasuresTheShortWayAndIgnoresSign) {
  const Quaternion id = Quaternion::identity();
  const Quaternion q = Quaternion::angleAxis(50, {1, 2, 3});
  struct Case {
    Quaternion a, b;
    float deg;
  };
  // A turn of 270 degrees is 90 the other way, and -q is the same rotation as q. For q against
  // itself, rounding can push the dot product slightly above 1, where acos would return NaN.
  const Case cases[] = {
      {id, Quaternion::angleAxis(90, Vector3::up()), 90},
      {id, Quaternion::angleAxis(270, Vector3::up()), 90},
      {id, Quaternion::angleAxis(180, Vector3::right()), 180},
      {id, Quaternion::angleAxis(10, Vector3::forward()), 10},
      {q, q, 0},
      {q, {-q.x, -q.y, -q.z, -q.w}, 0},
      {Quaternion::angleAxis(30, Vector3::up()), Quaternion::angleAxis(-30, Vector3::up()), 60},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Quaternion::angle(c.a, c.b), c.deg, 1e-2f) << "expected " << c.deg;
  }
}

TEST(QuaternionInterpolation, ClampedVersusUnclamped) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::angleAxis(90, Vector3::up());

  EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, 1.5f), b, 1e-3f));
  EXPECT_TRUE(sameRotation(Quaternion::slerp(a, b, -0.5f), a, 1e-3f));
  EXPECT_TRUE(
      sameRotation(Quaternion::slerp(a, b, 0.5f), Quaternion::angleAxis(45, Vector3::up()), 1e-3f));
  // Extrapolation continues at constant angular speed: 1.5 * 90 = 135 degrees, and -0.5 * 90 = -45
  // below.
  EXPECT_TRUE(sameRotation(Quaternion::slerpUnclamped(a, b, 1.5f),
                           Quaternion::angleAxis(135, Vector3::up()), 1e-3f));
  EXPECT_TRUE(sameRotation(Quaternion::slerpUnclamped(a, b, -0.5f),
                           Quaternion::angleAxis(-45, Vector3::up()), 1e-3f));

  EXPECT_TRUE(sameRotation(Quaternion::lerp(a, b, 1.5f), b, 1e-3f));
  EXPECT_TRUE(sameRotation(Quaternion::lerp(a, b, -0.5f), a, 1e-3f));
  // Normalised linear blending matches slerp at the midpoint by symmetry; at other fractions
  // strictly between the ends its angle differs.
  EXPECT_TRUE(sameRotation(Quaternion::lerp(a, b, 0.5f), Quaternion::slerp(a, b, 0.5f), 1e-3f));
  // Unclamped nlerp keeps going about the same axis, past b but short of slerp's 135.
  const Quaternion beyond = Quaternion::lerpUnclamped(a, b, 1.5f);
  EXPECT_NEAR(Quaternion::dot(beyond, beyond), 1.0f, 1e-5f);
  EXPECT_NEAR(beyond.x, 0.0f, 1e-6f);
  EXPECT_NEAR(beyond.z, 0.0f, 1e-6f);
  EXPECT_GT(Quaternion::angle(a, beyond), 100.0f);
  EXPECT_LT(Quaternion::angle(a, beyond), 135.0f);
  const Quaternion before = Quaternion::lerpUnclamped(a, b, -0.5f);
  // Quaternion::angle has no sign, so the minus supplies the direction: extrapolating before a
  // turns backwards about up.
  EXPECT_TRUE(
      near(before * Vector3::forward(),
           Quaternion::angleAxis(-Quaternion::angle(a, before), Vector3::up()) * Vector3::forward(),
           1e-4f));
}

TEST(QuaternionInterpolation, TakesTheShorterArc) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::angleAxis(90, Vector3::up());
  // This is the same rotation as b, but its dot product with a is negative. Blending without
  // flipping one sign would go the long way and reach -135 degrees at the midpoint instead of 45.
  const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  const Quaternion mid = Quaternion::angleAxis(45, Vector3::up());
  EXPECT_TRUE(sameRotation(Quaternion::slerp(a, negB, 0.5f), mid, 1e-3f));
  EXPECT_TRUE(sameRotation(Quaternion::lerp(a, negB, 0.5f), mid, 1e-3f));
  // Nearly identical inputs must not divide by a vanishing sine.
  const Quaternion tiny = Quaternion::angleAxis(1e-4f, Vector3::up());
  const Quaternion r = Quaternion::slerp(a, tiny, 0.5f);
  EXPECT_NEAR(Quaternion::dot(r, r), 1.0f, 1e-5f);
}

TEST(QuaternionRotateTowards, StepsByAtMostMaxDegrees) {
  const Quaternion from = Quaternion::identity();
  const Quaternion to = Quaternion::angleAxis(90, Vector3::up());
  EXPECT_TRUE(sameRotation(Quaternion::rotateTowards(from, to, 30),
                           Quaternion::angleAxis(30, Vector3::up())));
  // A step larger than the remaining 90 degrees must return the target itself, hence the exact
  // comparison.
  EXPECT_EQ(Quaternion::rotateTowards(from, to, 200), to);
  // With no angle left, a fraction computed as step over angle would divide by zero.
  EXPECT_EQ(Quaternion::rotateTowards(to, to, 5), to);
}

TEST(QuaternionInverse, UndoesTheRotation) {
  const Quaternion q = Quaternion::euler(20, -70, 130);
  const Vector3 v{1, -2, 3};
  EXPECT_TRUE(near(Quaternion::inverse(q) * (q * v), v, 1e-5f));
  EXPECT_TRUE(sameRotation(q * Quaternion::inverse(q), Quaternion::identity(), 1e-3f));
  // A non-unit quaternion still inverts under the product.
  const Quaternion doubled{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
  const Quaternion product = doubled * Quaternion::inverse(doubled);
  EXPECT_NEAR(product.w, 1.0f, 1e-5f);
}

TEST(QuaternionAngleAxis, RoundTripsThroughToAngleAxis) {
  float deg = 0;
  Vector3 axis;
  // The axis has length 5 and comes back as a unit vector: 3 / 5 and 4 / 5.
  Quaternion::angleAxis(120, {0, 3, 4}).toAngleAxis(deg, axis);
  EXPECT_NEAR(deg, 120, 1e-3f);
  EXPECT_TRUE(near(axis, {0, 0.6f, 0.8f}, 1e-5f));

  Quaternion::identity().toAngleAxis(deg, axis);
  EXPECT_EQ(deg, 0.0f);
  EXPECT_EQ(axis, Vector3::right());
}

TEST(QuaternionNormalize, ScalesToUnitOrFallsBackToIdentity) {
  const Quaternion q = Quaternion{0, 3, 0, 4}.normalized();
  EXPECT_FLOAT_EQ(q.y, 0.6f);
  EXPECT_FLOAT_EQ(q.w, 0.8f);
  // Dividing by a length of zero would fill the result with NaN; identity is returned so that it
  // remains a usable rotation.
  EXPECT_EQ((Quaternion{0, 0, 0, 0}).normalized(), Quaternion::identity());
}

}  // namespace
}  // namespace engine
