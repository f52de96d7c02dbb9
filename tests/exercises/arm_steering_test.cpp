// The steering step shared by both flights: the steering vector about the pivot below the head,
// its force, the dead zones and the caps.
#include "exercises/arm_steering.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/exercises/flight_fixture.h"
#include "tests/support/math_matchers.h"

namespace exercises_test {
namespace {

using engine::Vector3;
using exercises::steeringForce;
using exercises::steeringVector;
using test_support::near;

// The hands at 1.37 in the first test give no vertical part, which places the pivot 0.33 below
// this head.
const Vector3 kHead{0, 1.7f, 0};

TEST(ArmSteering, HandsAheadAtPivotHeightPushAlongTheirReach) {
  const Vector3 sp = steeringVector(kHead, {-0.1f, 1.37f, 0.6f}, {0.1f, 1.37f, 0.6f});
  // The offsets of both hands from the pivot add up: x cancels (-0.1 + 0.1) and z gives 0.6 + 0.6
  // = 1.2.
  EXPECT_TRUE(near(sp, {0, 0, 1.2f}, 1e-5f));
  // The force grows much faster than the reach: 8.2944 is 4 × 1.2 to the fourth power, while a
  // reach of 1 gives 4 before any vertical scaling.
  EXPECT_TRUE(near(steeringForce(sp), {0, 0, 8.2944f}, 1e-3f));
}

TEST(ArmSteering, TheVerticalComponentIsClampedAndItsForceScaled) {
  // Unclamped, the sum would be 2 × (300 - 1.37), about 597.
  EXPECT_FLOAT_EQ(steeringVector(kHead, {0, 300, 0}, {0, 300, 0}).y, 100);
  EXPECT_FLOAT_EQ(steeringVector(kHead, {0, -300, 0}, {0, -300, 0}).y, -100);
  // Straight up the force is halved, straight down scaled by 0.6.
  EXPECT_TRUE(near(steeringForce({0, 1, 0}), {0, 2, 0}));
  EXPECT_TRUE(near(steeringForce({0, -1, 0}), {0, -2.4f, 0}));
}

struct Steered : ::testing::Test {
  // The world comes first because the log capture and the rig are both built from it.
  engine::World world;
  engine::LogCapture log{world.logger()};
  FlightRig rig{world};

  // Makes one steering call from the current world positions of head and hands. It does not
  // advance the world, so tests that need motion call rig.step() themselves.
  exercises::SteeringOutput steer(float maxSpeed = 4, float divisor = 1) {
    exercises::SteeringInput in;
    in.head = rig.head.transform().position();
    in.left = rig.left.transform().position();
    in.right = rig.right.transform().position();
    in.maxSpeed = maxSpeed;
    in.divisor = divisor;
    return exercises::steer(rig.body, in, world.logger());
  }
};

TEST_F(Steered, RelaxedArmsLetTheRigCoastToAStopAndLogItsVelocity) {
  rig.body.setVelocity({0, 0, 2});
  // The rig's starting pose counts as relaxed. The velocity is logged here, before the step slows
  // it, hence 2.00 and not 1.90.
  const auto out = steer();
  EXPECT_LE(out.SP.magnitude(), exercises::kSteeringDeadZone);
  EXPECT_TRUE(log.contains("(0.00, 0.00, 2.00)"));
  rig.step();
  EXPECT_NEAR(rig.body.velocity().z, 1.9f, 1e-4f);
}

TEST_F(Steered, TheSpeedCapHoldsWhateverTheArmsDo) {
  rig.body.setVelocity({3, 0, 4});
  steer(2);
  // The speed is 5 and the cap 2, so both components shrink by 0.4 and the direction stays. The
  // cap acts within the call, without a physics step.
  EXPECT_TRUE(near(rig.body.velocity(), {1.2f, 0, 1.6f}, 1e-4f));
  steer(0);
  EXPECT_EQ(rig.body.velocity(), Vector3::zero());
}

TEST_F(Steered, TheArmHeldFartherOutTurnsTheRigTowardItUpToTheTurnCap) {
  rig.left.transform().setLocalPosition({-0.6f, 1.37f, 0.3f});
  rig.right.transform().setLocalPosition({0.1f, 1.37f, 0.3f});
  for (int i = 0; i < 200; ++i) {
    const auto out = steer();
    EXPECT_GT(out.ang, exercises::kTurningDeadZone);
    // Checked between steering and stepping, so the cap must already hold when the call returns.
    EXPECT_LE(rig.body.angularVelocity().magnitude(), exercises::kMaxTurnRate + 1e-5f);
    rig.step();
  }
  // A negative turn about y brings +z toward −x: to the left.
  EXPECT_LT(rig.body.angularVelocity().y, -0.1f);

  // Evens out the arms, so the next call has no turn to add and only damps the existing one.
  rig.armsForward(0.3f);
  const float before = rig.body.angularVelocity().y;
  steer();
  // One call divides the turn rate by 1.2, for example -0.6 to -0.5, with no step in between.
  EXPECT_NEAR(rig.body.angularVelocity().y, before / 1.2f, 1e-5f);
}

}  // namespace
}  // namespace exercises_test
