// The IK rig's root: late in each frame it hangs below where the head's IK target was left,
// turns a tenth of the way toward the tracked head's yaw and maps head and hands.
#include "exercises/body/ik_target_follow_vr_rig.h"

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

constexpr float kFrame = 1.0f / 72.0f;

class IKTargetFollowVRRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trackedHead.setPosition({0, 1.7f, 0});
    trackedLeft.setPosition({-0.2f, 1.0f, 0.3f});
    trackedRight.setPositionAndRotation({0.2f, 1.0f, 0.3f}, Quaternion::euler(0, 0, 45));
    rig.head = {trackedHead, headTarget, {0, -0.1f, -0.05f}, {}};
    rig.leftHand = {trackedLeft, leftTarget, {}, {}};
    rig.rightHand = {trackedRight, rightTarget, {0, 0.05f, 0}, {0, 0, -45}};
    rig.headBodyPositionOffset = {0, -1.6f, 0};
  }

  test_support::QuietWorld world;
  Transform& trackedHead = world.createObject("TrackedHead").transform();
  Transform& trackedLeft = world.createObject("TrackedLeft").transform();
  Transform& trackedRight = world.createObject("TrackedRight").transform();
  Transform& headTarget = world.createObject("HeadTarget").transform();
  Transform& leftTarget = world.createObject("LeftTarget").transform();
  Transform& rightTarget = world.createObject("RightTarget").transform();
  engine::SceneObject& body = world.createObject("Body");
  IKTargetFollowVRRig& rig = body.addComponent<IKTargetFollowVRRig>();
};

TEST_F(IKTargetFollowVRRigTest, MapsTheTrackedPosesOntoTheTargets) {
  world.step(kFrame);
  EXPECT_TRUE(near(headTarget.position(), {0, 1.6f, -0.05f}));
  EXPECT_TRUE(near(leftTarget.position(), {-0.2f, 1.0f, 0.3f}));
  EXPECT_TRUE(near(rightTarget.position(), trackedRight.transformPoint({0, 0.05f, 0})));
  EXPECT_TRUE(sameRotation(rightTarget.rotation(), Quaternion::identity()));
}

TEST_F(IKTargetFollowVRRigTest, TheBodyFollowsTheHeadTargetAFrameLate) {
  world.step(kFrame);  // the head target was still at the origin
  EXPECT_TRUE(near(body.transform().position(), {0, -1.6f, 0}));
  world.step(kFrame);
  EXPECT_TRUE(near(body.transform().position(), {0, 0, -0.05f}));
  trackedHead.setPosition({1, 1.7f, 2});
  world.step(kFrame);
  EXPECT_TRUE(near(body.transform().position(), {0, 0, -0.05f}));
  world.step(kFrame);
  EXPECT_TRUE(near(body.transform().position(), {1, 0, 1.95f}));
}

TEST_F(IKTargetFollowVRRigTest, TurnsAFixedFractionPerFrameTowardTheHeadsYawOnly) {
  body.transform().setRotation(Quaternion::euler(10, 0, 0));
  // The head looks down and turns right; the body keeps its own pitch and roll.
  trackedHead.setRotation(Quaternion::euler(30, 80, 0));
  world.step(kFrame);
  const Quaternion goal = Quaternion::euler(10, 80, 0);
  const Quaternion once = Quaternion::lerp(Quaternion::euler(10, 0, 0), goal, 0.1f);
  EXPECT_TRUE(sameRotation(body.transform().rotation(), once));
  for (int i = 0; i < 200; ++i) world.step(kFrame);
  EXPECT_TRUE(sameRotation(body.transform().rotation(), goal, 0.5f));

  // A fraction per frame, however long the frame: half of 90 degrees in a frame of 0.1 s.
  body.transform().setRotation(Quaternion::identity());
  rig.turnSmoothness = 0.5f;
  trackedHead.setRotation(Quaternion::euler(0, 90, 0));
  world.step(0.1f);
  EXPECT_TRUE(sameRotation(body.transform().rotation(), Quaternion::euler(0, 45, 0)));
}

}  // namespace
