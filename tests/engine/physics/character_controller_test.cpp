#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::test {
namespace {

// A floor whose top is at y = 0 and a controller (radius 0.5, height 2) standing above it; the
// controller's transform is at the capsule's center.
class ControllerTest : public PhysicsTest {
 protected:
  ControllerTest() {
    box("floor", {0, -0.5f, 0}, {40, 1, 40});
    cc_ = &object("player", {0, 3, 0}).addComponent<CharacterController>();
  }
  // Falls under gravity while walking with the given horizontal speed, like a player script.
  void walk(float seconds, const Vector3& speed) {
    for (int i = 0; i < static_cast<int>(seconds * 72.0f); ++i) {
      fall_ = cc_->isGrounded() ? -1.0f : fall_ - 9.81f * kFrame;
      cc_->move((speed + Vector3{0, fall_, 0}) * kFrame);
      world.step(kFrame);
    }
  }
  CharacterController* cc_;
  float fall_ = 0;
};

TEST_F(ControllerTest, LandsOnTheFloorAndReportsGround) {
  EXPECT_FALSE(cc_->isGrounded());
  walk(2.0f, Vector3::zero());
  EXPECT_TRUE(cc_->isGrounded());
  EXPECT_TRUE(hasFlag(cc_->collisionFlags(), CollisionFlags::Below));
  // Resting a skin width above the floor.
  EXPECT_NEAR(cc_->transform().position().y, 1.0f + cc_->skinWidth(), 0.02f);
  EXPECT_NEAR(cc_->velocity().y, 0.0f, 0.05f);
}

TEST_F(ControllerTest, WallsStopItLowStepsAreClimbedSlopesPastTheLimitAreNot) {
  box("step", {3, 0.1f, 0}, {1, 0.2f, 4});  // top at 0.2: below the step offset
  box("wall", {3, 1, 10}, {1, 2, 4});       // in the lane at z = 10
  SceneObject& ramp = object("ramp", {3, 0, 20});
  ramp.transform().setRotation(Quaternion::euler(0, 0, 60));  // a 60 degree slope facing -x
  ramp.addComponent<BoxCollider>().setSize({4, 0.2f, 4});

  struct Case {
    const char* name;
    float z;
    bool passes;  // reaches x > 4
  };
  for (const Case& c :
       {Case{"low step", 0, true}, Case{"wall", 10, false}, Case{"steep slope", 20, false}}) {
    SCOPED_TRACE(c.name);
    cc_->transform().setPosition({0, 1.1f, c.z});
    fall_ = 0;
    walk(0.5f, Vector3::zero());
    walk(2.0f, {3, 0, 0});
    EXPECT_EQ(cc_->transform().position().x > 4.0f, c.passes)
        << cc_->transform().position().toString();
    if (!c.passes) {
      EXPECT_TRUE(hasFlag(cc_->collisionFlags(), CollisionFlags::Sides));
    }
  }
}

TEST_F(ControllerTest, SetsOffTriggersAndIsHitByRays) {
  BoxCollider& zone = box("zone", {0, 0.5f, 0}, {2, 1, 2});
  zone.setIsTrigger(true);
  zone.sceneObject().addComponent<TriggerLog>(log);
  walk(1.5f, Vector3::zero());
  EXPECT_EQ(log.front(), "enter:player");

  RaycastHit hit;
  ASSERT_TRUE(
      physics.raycast({5, 1, 0}, {-1, 0, 0}, hit, 10.0f, kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider, cc_);
  EXPECT_NEAR(hit.distance, 4.5f, 2e-2f);
}

TEST_F(PhysicsTest, MoveOnAnInactiveControllerDoesNothing) {
  auto& cc = object("idle", {0, 0, 0}).addComponent<CharacterController>();
  cc.setEnabled(false);
  LogCapture capture(world.logger());
  EXPECT_EQ(cc.move({1, 0, 0}), CollisionFlags::None);
  EXPECT_TRUE(approximatelyEqual(cc.transform().position(), Vector3::zero()));
  EXPECT_TRUE(capture.containsSubstring("inactive controller"));
}

}  // namespace
}  // namespace engine::test
