// The tunnel's flight: idle until ready, then steered by the arms with the force divided by
// `brake` and the speed capped at `MaxSpeed`.
#include "exercises/fly.h"

#include <gtest/gtest.h>

#include "tests/exercises/flight_fixture.h"
#include "tests/support/math_matchers.h"

namespace exercises_test {
namespace {

using engine::Vector3;

// Members are built top down, so the world exists before the log and the rig, and the rig before
// the component added to its object. The constructor body runs last, with the hands already
// relaxed by the rig.
struct Flying {
  Flying() {
    flight.left = rig.left.transform();
    flight.right = rig.right.transform();
    flight.head = rig.head.transform();
  }
  engine::World world;
  engine::LogCapture log{world.logger()};
  FlightRig rig{world};
  fly& flight = rig.object.addComponent<fly>();
};

TEST(Fly, DoesNothingUntilReady) {
  Flying f;
  f.rig.armsForward(0.6f);
  f.rig.body.setVelocity({0, 0, 1});
  f.rig.step(10);
  EXPECT_TRUE(test_support::near(f.rig.body.velocity(), {0, 0, 1}));
  EXPECT_EQ(f.flight.SP, Vector3::zero());
  EXPECT_TRUE(f.log.lines().empty());
}

TEST(Fly, ArmsAheadAccelerateTheRigUpToMaxSpeed) {
  Flying f;
  f.flight.ready = true;
  f.rig.armsForward(0.6f);
  f.rig.step();
  EXPECT_TRUE(test_support::near(f.flight.SP, {0, 0, 1.2f}, 1e-4f));
  // A force asked for in one frame reaches the velocity in the next, so this second step shows
  // exactly one push. The 8.2944 below equals 4 × 1.2⁴, where 1.2 is the two 0.6 m reaches added
  // up.
  f.rig.step();
  // One physics step of 8.29 N on 1 kg.
  EXPECT_NEAR(f.rig.body.velocity().z, 8.2944f * 0.02f, 1e-3f);
  // At about 0.166 m/s a step the rig would pass 16 m/s here without a cap; it meets the cap of 4
  // after some 25 steps.
  for (int i = 0; i < 100; ++i) {
    f.rig.step();
    EXPECT_LE(f.rig.body.velocity().magnitude(), f.flight.MaxSpeed + 1e-4f);
  }
  EXPECT_NEAR(f.rig.body.velocity().magnitude(), 4, 1e-3f);
}

TEST(Fly, TheBrakeDividesTheForce) {
  Flying f;
  f.flight.ready = true;
  f.flight.brake = 10;
  f.rig.armsForward(0.6f);
  f.rig.step(2);
  EXPECT_NEAR(f.rig.body.velocity().z, 0.82944f * 0.02f, 1e-4f);
}

TEST(Fly, AZeroSpeedCapHoldsTheRigStill) {
  Flying f;
  f.flight.ready = true;
  f.flight.MaxSpeed = 0;
  f.rig.armsForward(0.6f);
  // The arms stay ahead, so the zero cap has to win over the steering as well as wipe out this
  // starting velocity on the first step.
  f.rig.body.setVelocity({1, 2, 3});
  for (int i = 0; i < 20; ++i) {
    f.rig.step();
    EXPECT_EQ(f.rig.body.velocity(), Vector3::zero());
  }
}

TEST(Fly, RelaxedArmsLoseFivePercentOfTheVelocityAFrame) {
  Flying f;
  f.flight.ready = true;
  f.rig.body.setVelocity({0, 0, 3});
  f.rig.step();  // logs 3, asks for −5 %
  f.rig.step();
  EXPECT_NEAR(f.rig.body.velocity().z, 3 * 0.95f, 1e-4f);
  EXPECT_EQ(f.log.count("(0.00, 0.00, 3.00)"), 1);
  EXPECT_EQ(f.log.count("(0.00, 0.00, 2.85)"), 1);
}

}  // namespace
}  // namespace exercises_test
