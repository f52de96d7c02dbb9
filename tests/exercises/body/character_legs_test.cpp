// Animator foot IK on the ground: in the IK pass each foot lands on the ground straight below
// where the animation put it, raised by the offset; without ground below it stays.
#include "exercises/body/character_legs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/humanoid.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Vector3;
using test_support::near;

constexpr float kFrame = 1.0f / 72.0f;
constexpr float kHeight = 1.75f;
constexpr float kSlopeDegrees = 20.0f;

class CharacterLegsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::HumanoidSettings settings;
    settings.body = false;
    engine::SceneObject& root = engine::buildHumanoid(world, nullptr, settings);
    // A little low, so both feet can reach the ground under them.
    root.transform().setPosition({0, -0.15f, 0});
    animator = root.getComponent<engine::Animator>();
    legs = &root.addComponent<CharacterLegs>();
  }

  // A slope rising toward +x through the origin, or a flat floor at `height`.
  engine::SceneObject& ground(float degrees, float height = 0, int layer = 0) {
    engine::SceneObject& g = world.createObject("Ground");
    g.setLayer(layer);
    const Quaternion tilt = Quaternion::euler(0, 0, degrees);
    g.transform().setPositionAndRotation(tilt * Vector3{0, -0.5f, 0} + Vector3{0, height, 0}, tilt);
    g.transform().setLocalScale({4, 1, 4});
    g.addComponent<engine::BoxCollider>();
    return g;
  }

  Vector3 foot(HumanBodyBones bone) const { return animator->getBoneTransform(bone)->position(); }

  test_support::QuietWorld world;
  engine::Animator* animator = nullptr;
  CharacterLegs* legs = nullptr;
};

TEST_F(CharacterLegsTest, FeetMeetTheGroundOfASlopeEachAtItsOwnHeight) {
  ground(kSlopeDegrees);
  const Vector3 leftAt = foot(HumanBodyBones::LeftFoot), rightAt = foot(HumanBodyBones::RightFoot);
  for (const float offset : {0.0f, 0.07f}) {
    SCOPED_TRACE(offset);
    legs->footOffset = offset;
    world.step(kFrame);
    const float rise = std::tan(kSlopeDegrees * engine::mathf::kDeg2Rad);
    EXPECT_TRUE(near(foot(HumanBodyBones::LeftFoot), {leftAt.x, leftAt.x * rise + offset, leftAt.z},
                     2e-3f));
    EXPECT_TRUE(near(foot(HumanBodyBones::RightFoot),
                     {rightAt.x, rightAt.x * rise + offset, rightAt.z}, 2e-3f));
  }
  // The uphill knee bends more.
  const auto bend = [&](HumanBodyBones upper, HumanBodyBones lower) {
    return Quaternion::angle(animator->getBoneTransform(upper)->rotation(),
                             animator->getBoneTransform(lower)->rotation());
  };
  EXPECT_GT(bend(HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg),
            bend(HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg) + 5);
}

TEST_F(CharacterLegsTest, WithoutGroundBelowAFootKeepsItsAnimatedPlace) {
  const Vector3 leftAt = foot(HumanBodyBones::LeftFoot);
  world.step(kFrame);
  EXPECT_TRUE(near(foot(HumanBodyBones::LeftFoot), leftAt));
  // Ground the ray starts inside (a metre above the foot) is missed as well.
  ground(0, 1.5f);
  world.step(kFrame);
  EXPECT_TRUE(near(foot(HumanBodyBones::LeftFoot), leftAt));
}

TEST_F(CharacterLegsTest, TheRayIgnoresTheIgnoreRaycastLayer) {
  ground(0, 0.2f, engine::Layers::kIgnoreRaycast);
  ground(0, 0.0f);
  world.step(kFrame);
  EXPECT_NEAR(foot(HumanBodyBones::LeftFoot).y, 0.0f, 2e-3f);
}

}  // namespace
