// The walking controller feeds the animator the head's horizontal speed in the body's axes, each
// physics step: "isWalking" above the minimum, "x" and "y" easing toward the clamped values.
#include "exercises/body/walking_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "exercises/body/head_body_rig.h"
#include "tests/support/log_capture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Type = engine::AnimatorControllerParameterType;

constexpr float kStep = 0.02f;

class WalkingControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    animator.addParameter("x", Type::Float);
    animator.addParameter("y", Type::Float);
    animator.addParameter("isWalking", Type::Bool);
    rig.head.VRTarget = head;
    head.setPosition({0, 1.7f, 0});
  }

  // The head moves by `velocity` each physics step, for `steps` steps.
  void walk(Vector3 velocity, int steps) {
    for (int i = 0; i < steps; ++i) {
      head.setPosition(head.position() + velocity * kStep);
      world.step(kStep);
    }
  }

  test_support::QuietWorld world;
  engine::Transform& head = world.createObject("Head").transform();
  engine::SceneObject& body = world.createObject("Body");
  engine::Animator& animator = body.addComponent<engine::Animator>();
  HeadBodyRig& rig = body.addComponent<HeadBodyRig>();
  WalkingController& walker = body.addComponent<WalkingController>();
};

TEST_F(WalkingControllerTest, BelowTheMinimumTheBodyStandsButTheValuesStillEase) {
  world.step(kStep);  // the first frame
  walk({0.04f, 0, 0}, 1);
  EXPECT_FALSE(animator.getBool("isWalking"));
  EXPECT_NEAR(animator.getFloat("x"), 0.04f * 0.3f, 1e-4f);
  EXPECT_NEAR(animator.getFloat("y"), 0.0f, 1e-6f);
  walk({0.04f, 0, 0}, 1);
  EXPECT_NEAR(animator.getFloat("x"), 0.04f * (1 - 0.7f * 0.7f), 1e-4f);
}

TEST_F(WalkingControllerTest, FastAheadEasesYTowardOneAndXTowardNothing) {
  world.step(kStep);
  walk({0, 0, 3}, 1);
  EXPECT_TRUE(animator.getBool("isWalking"));
  EXPECT_NEAR(animator.getFloat("y"), 0.3f, 1e-4f);
  walk({0, 0, 3}, 9);
  EXPECT_NEAR(animator.getFloat("y"), 1 - std::pow(0.7f, 10.0f), 1e-4f);
  EXPECT_NEAR(animator.getFloat("x"), 0.0f, 1e-5f);
}

TEST_F(WalkingControllerTest, SpeedIsTakenInTheBodysAxesAndIgnoresTheVertical) {
  body.transform().setRotation(Quaternion::euler(0, 90, 0));  // the body faces +x
  walker.lerpFactor = 5;                                      // kept to 1: no easing
  world.step(kStep);
  walk({0.5f, 2, 0}, 1);  // along the body's forward, and upward
  EXPECT_NEAR(animator.getFloat("y"), 0.5f, 1e-4f);
  EXPECT_NEAR(animator.getFloat("x"), 0.0f, 1e-4f);
  walk({0, 0, 0.8f}, 1);  // to the body's left
  EXPECT_NEAR(animator.getFloat("x"), -0.8f, 1e-4f);
  EXPECT_NEAR(animator.getFloat("y"), 0.0f, 1e-4f);
  walk({0, 3, 0}, 1);  // straight up: not walking
  EXPECT_FALSE(animator.getBool("isWalking"));
}

TEST_F(WalkingControllerTest, TheHeadIsTakenFromTheRigOnTheFirstFrame) {
  engine::Transform& other = world.createObject("Other").transform();
  world.step(kStep);
  rig.head.VRTarget = other;  // too late: the controller keeps the first one
  walk({0, 0, 1}, 1);
  EXPECT_TRUE(animator.getBool("isWalking"));
}

}  // namespace
