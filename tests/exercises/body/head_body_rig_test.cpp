// The head-driven body: it hangs from the head constraint, turns toward the constraint's facing
// flattened onto the ground, and maps the tracked poses onto the rig targets, in physics steps.
#include "exercises/body/head_body_rig.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using test_support::near;
using test_support::sameRotation;

constexpr float kStep = 0.02f;  // one frame, one physics step

TEST(VRMap, PlacesTheTargetAtTheSourcesImageOfTheOffsets) {
  test_support::QuietWorld world;
  Transform& source = world.createObject("Source").transform();
  source.setPositionAndRotation({1, 2, 3}, Quaternion::euler(0, 90, 0));
  source.setLocalScale({2, 2, 2});
  Transform& target = world.createObject("Target").transform();
  const VRMap map{source, target, {0, 0, 1}, {0, 0, 30}};
  map.Map();
  // One metre forward in the source's space: turned to +x and scaled twice.
  EXPECT_TRUE(near(target.position(), {3, 2, 3}));
  EXPECT_TRUE(
      sameRotation(target.rotation(), Quaternion::euler(0, 90, 0) * Quaternion::euler(0, 0, 30)));

  const VRMap missing{source, nullptr, {}, {}};
  missing.Map();  // nothing to move
}

class HeadBodyRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    constraint.setPosition({0, 1.6f, 0});
    body.transform().setPosition({0, 0, 0.1f});
    rig.headConstraint = constraint;
    world.step(kStep);  // the first frame takes the offset
  }

  void turnHead(Quaternion q) { constraint.setRotation(q); }

  test_support::QuietWorld world;
  Transform& constraint = world.createObject("HeadConstraint").transform();
  engine::SceneObject& body = world.createObject("Body");
  HeadBodyRig& rig = body.addComponent<HeadBodyRig>();
};

TEST_F(HeadBodyRigTest, TheBodyHangsAtItsFirstFrameOffsetFromTheConstraint) {
  EXPECT_TRUE(near(rig.bodyOffset(), {0, -1.6f, 0.1f}));
  constraint.setPosition({2, 1.5f, -1});
  world.step(kStep);
  EXPECT_TRUE(near(body.transform().position(), {2, -0.1f, -0.9f}));
}

TEST_F(HeadBodyRigTest, TurnsTwoPercentOfTheWayPerStepTowardTheFlattenedFacing) {
  // Looking right and down: flattened, the facing is +x.
  turnHead(Quaternion::euler(40, 90, 0));
  world.step(kStep);
  const Vector3 expected =
      (Vector3::forward() + (Vector3::right() - Vector3::forward()) * 0.02f).normalized();
  EXPECT_TRUE(near(body.transform().forward(), expected));
  EXPECT_NEAR(body.transform().up().y, 1.0f, 1e-5f);  // stays upright
}

TEST_F(HeadBodyRigTest, AFactorTimesStepOfOneOrMoreSnaps) {
  rig.turnFactor = 50;  // 50 × 0.02 = 1
  turnHead(Quaternion::euler(0, -90, 0));
  world.step(kStep);
  EXPECT_TRUE(near(body.transform().forward(), Vector3::left()));
}

TEST_F(HeadBodyRigTest, TheForwardAxisNamesTheConstraintsAxis) {
  rig.turnFactor = 50;
  // Looking straight up, turned right: forward is up, up is -x and right is -z.
  turnHead(Quaternion::euler(0, 90, 0) * Quaternion::euler(-90, 0, 0));
  const struct {
    HeadBodyRig::ForwardAxis axis;
    Vector3 facing;
  } cases[] = {{HeadBodyRig::ForwardAxis::green, Vector3::left()},
               {HeadBodyRig::ForwardAxis::red, Vector3::back()},
               {static_cast<HeadBodyRig::ForwardAxis>(7), Vector3::left()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.axis));
    body.transform().setRotation(Quaternion::identity());
    rig.forwardAxis = c.axis;
    world.step(kStep);
    EXPECT_TRUE(near(body.transform().forward(), c.facing, 1e-3f));
  }
}

TEST_F(HeadBodyRigTest, AHeadLookingStraightUpLeavesTheFacingAsItIs) {
  body.transform().setRotation(Quaternion::euler(0, 30, 0));
  turnHead(Quaternion::euler(-90, 0, 0));
  for (float factor : {1.0f, 50.0f, 500.0f}) {
    SCOPED_TRACE(factor);
    rig.turnFactor = factor;
    world.step(kStep);
    EXPECT_TRUE(sameRotation(body.transform().rotation(), Quaternion::euler(0, 30, 0)));
  }
}

TEST_F(HeadBodyRigTest, MapsHeadAndHandsAfterMovingTheBody) {
  Transform& trackedHead = world.createObject("TrackedHead").transform();
  Transform& trackedLeft = world.createObject("TrackedLeft").transform();
  Transform& leftTarget = world.createObject("LeftTarget").transform();
  trackedHead.setPosition({0, 1.7f, 0});
  trackedLeft.setPositionAndRotation({-0.3f, 1.0f, 0.2f}, Quaternion::euler(0, 0, 90));
  // The head target is the constraint itself: the body follows last step's mapping.
  rig.head = {trackedHead, constraint, {0, -0.1f, 0}, {}};
  rig.leftHand = {trackedLeft, leftTarget, {0.1f, 0, 0}, {0, 0, -90}};
  world.step(kStep);
  EXPECT_TRUE(near(constraint.position(), {0, 1.6f, 0}));
  EXPECT_TRUE(near(leftTarget.position(), {-0.3f, 1.1f, 0.2f}));
  EXPECT_TRUE(sameRotation(leftTarget.rotation(), Quaternion::identity()));
  trackedHead.setPosition({1, 1.7f, 0});
  world.step(kStep);
  EXPECT_TRUE(near(body.transform().position(), {0, 0, 0.1f}));  // from the mapping before
  world.step(kStep);
  EXPECT_TRUE(near(body.transform().position(), {1, 0, 0.1f}));
}

TEST(HeadBodyRig, RunsOnlyInPhysicsSteps) {
  test_support::QuietWorld world;
  Transform& constraint = world.createObject("HeadConstraint").transform();
  engine::SceneObject& body = world.createObject("Body");
  body.addComponent<HeadBodyRig>().headConstraint = constraint;
  world.step(kStep);
  constraint.setPosition({1, 0, 0});
  world.step(0.005f);  // too short for a physics step
  EXPECT_TRUE(near(body.transform().position(), Vector3::zero()));
  world.step(0.015f);
  EXPECT_TRUE(near(body.transform().position(), {1, 0, 0}));
}

}  // namespace
