// The rig's glue to its humanoid: in the IK pass hands and feet reach their targets, the head
// looks along its target's forward axis, and the hands take their grip and pinch poses.
#include "exercises/body/rig_targets_ik.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/core/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using test_support::near;
using test_support::sameRotation;
using Type = engine::AnimatorControllerParameterType;

constexpr float kFrame = 1.0f / 72.0f;

// Each test gets a fresh world holding one humanoid, with the Animator and RigTargetsIK on the
// same root object. Limb targets start unset, so a test moves only what it assigns.
class RigTargetsIKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::HumanoidSettings settings;
    settings.body = false;
    engine::SceneObject& root = engine::buildHumanoid(world, nullptr, settings);
    animator = root.getComponent<engine::Animator>();
    // Both parameters must exist before a test sets them or names them in leftGrip or rightPinch.
    animator->addParameter("Grip", Type::Float);
    animator->addParameter("Pinch", Type::Float);
    limbs = &root.addComponent<RigTargetsIK>();
  }

  // The object belongs to the world, so the returned reference stays good for the whole test.
  // Position and rotation are in world space.
  Transform& target(const char* name, Vector3 at, Quaternion rotation = Quaternion::identity()) {
    Transform& t = world.createObject(name).transform();
    t.setPositionAndRotation(at, rotation);
    return t;
  }
  // Dereferences without a check, so ask only for bones the humanoid has, and only after SetUp.
  Transform& bone(HumanBodyBones b) const { return *animator->getBoneTransform(b); }

  test_support::QuietWorld world;
  engine::Animator* animator = nullptr;
  RigTargetsIK* limbs = nullptr;
};

TEST_F(RigTargetsIKTest, HandsAndFeetReachTheirTargets) {
  const Quaternion palmDown = Quaternion::euler(-90, 0, 0);
  limbs->leftHand = target("LeftHand", {-0.25f, 1.2f, 0.35f}, palmDown);
  limbs->rightHand = target("RightHand", {0.3f, 1.0f, 0.2f});
  limbs->leftFoot = target("LeftFoot", {-0.1f, 0.12f, 0.15f});
  limbs->rightFoot = target("RightFoot", {0.1f, 0.2f, -0.05f});
  // One step is enough, because the limbs go straight to their targets without easing.
  world.step(kFrame);
  EXPECT_TRUE(near(bone(HumanBodyBones::LeftHand).position(), {-0.25f, 1.2f, 0.35f}, 1e-3f));
  EXPECT_TRUE(sameRotation(bone(HumanBodyBones::LeftHand).rotation(), palmDown, 0.1f));
  EXPECT_TRUE(near(bone(HumanBodyBones::RightHand).position(), {0.3f, 1.0f, 0.2f}, 1e-3f));
  EXPECT_TRUE(near(bone(HumanBodyBones::LeftFoot).position(), {-0.1f, 0.12f, 0.15f}, 1e-3f));
  EXPECT_TRUE(near(bone(HumanBodyBones::RightFoot).position(), {0.1f, 0.2f, -0.05f}, 1e-3f));
}

TEST_F(RigTargetsIKTest, GripCurlsAndPinchTurnsTheHandByTheParameters) {
  limbs->leftHand = target("LeftHand", {-0.25f, 1.0f, 0.3f});
  limbs->rightHand = target("RightHand", {0.25f, 1.0f, 0.3f});
  limbs->leftGrip = "Grip";
  limbs->rightPinch = "Pinch";
  animator->setFloat("Grip", 0.5f);
  animator->setFloat("Pinch", 1.0f);
  world.step(kFrame);
  // The target's rotation is identity, so the hand's whole rotation comes from the grip: 0.5 gives
  // 30 degrees about the right axis.
  EXPECT_TRUE(sameRotation(bone(HumanBodyBones::LeftHand).rotation(),
                           Quaternion::angleAxis(30, Vector3::right()), 0.1f));
  // A full pinch of 1 turns the hand 30 degrees the other way round, about the forward axis.
  EXPECT_TRUE(sameRotation(bone(HumanBodyBones::RightHand).rotation(),
                           Quaternion::angleAxis(-30, Vector3::forward()), 0.1f));
}

TEST_F(RigTargetsIKTest, TheHeadLooksAlongItsTargetAndUnsetLimbsKeepTheirPose) {
  // Copied before the step, as the pose to compare with afterwards.
  const Vector3 leftFootAt = bone(HumanBodyBones::LeftFoot).position();
  limbs->head = target("Head", {0, 1.6f, 0}, Quaternion::euler(0, 40, 0));
  world.step(kFrame);
  const Transform& head = bone(HumanBodyBones::Head);
  const Vector3 facing = head.rotation() * Vector3::forward();
  // A full 40 degree turn would give x = sin 40, about 0.64. The bound of 0.4 is already passed at
  // about 24 degrees, so the head may turn only part of the way.
  EXPECT_GT(facing.x, 0.4f);  // turned toward +x
  EXPECT_TRUE(near(bone(HumanBodyBones::LeftFoot).position(), leftFootAt));
}

}  // namespace
