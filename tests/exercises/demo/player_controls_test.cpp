// The demo's first-person walker: turning and tilting with the mouse (the tilt never passing
// straight up), walking along its own axes, gravity, and jumping from the ground.
#include "exercises/demo/player_controls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/character_controller.h"
#include "engine/render/camera.h"
#include "tests/exercises/demo/demo_test_support.h"

namespace demo_test {
namespace {

using engine::Key;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Pixels of mouse movement that turn the player by `degrees`: the axis reads 0.1 per pixel and
// the player turns 0.8 degrees per unit.
float pixelsFor(float degrees) { return degrees / (0.1f * 0.8f); }

class PlayerControlsTest : public ::testing::Test, public DemoWorld {
 protected:
  // Lets the player settle on the floor.
  void settle() { test_support::stepFrames(world, 30); }
  float pitch() const {
    const float x = head.transform().localEulerAngles().x;
    return x > 180 ? x - 360 : x;
  }
};

TEST_F(PlayerControlsTest, TheMouseTurnsTheBodyAndTiltsTheCamera) {
  feed().addMouseDelta({pixelsFor(90), pixelsFor(30)});
  world.step(kFrame);
  // Right turns towards +x; up looks up (a negative pitch).
  EXPECT_NEAR(Quaternion::angle(player.transform().rotation(), Quaternion::euler(0, 90, 0)), 0,
              0.05f);
  EXPECT_NEAR(pitch(), -30, 0.05f);
  EXPECT_NEAR(head.transform().localEulerAngles().y, 0, 1e-4f);
  feed().addMouseDelta({0, -pixelsFor(50)});
  world.step(kFrame);
  EXPECT_NEAR(pitch(), 20, 0.05f);
}

TEST_F(PlayerControlsTest, LookingStraightUpTheFurtherStepsUpAreUndone) {
  feed().addMouseDelta({0, pixelsFor(89.5f)});
  world.step(kFrame);
  ASSERT_NEAR(pitch(), -89.5f, 0.05f);
  for (int i = 0; i < 5; ++i) {
    feed().addMouseDelta({0, pixelsFor(1)});
    world.step(kFrame);
    EXPECT_NEAR(pitch(), -89.5f, 0.05f) << "step " << i;
    EXPECT_NEAR(head.transform().localEulerAngles().y, 0, 1e-4f);
  }
  // Looking down again works at once.
  feed().addMouseDelta({0, -pixelsFor(10)});
  world.step(kFrame);
  EXPECT_NEAR(pitch(), -79.5f, 0.05f);
}

TEST_F(PlayerControlsTest, WalksAlongItsOwnAxes) {
  settle();
  feed().addMouseDelta({pixelsFor(90), 0});  // now facing +x
  feed().setKey(Key::W, true);
  feed().setKey(Key::A, true);  // and stepping to its left, +z
  test_support::stepSeconds(world, 1.0);
  const Vector3 p = player.transform().position();
  EXPECT_GT(p.x, 4.0f);
  EXPECT_GT(p.z, 4.0f);
  // Full speed along both axes once the smoothed axes have reached 1.
  EXPECT_NEAR(controls.velocity().x, 6, 1e-3f);
  EXPECT_NEAR(controls.velocity().z, 6, 1e-3f);
  EXPECT_NEAR(p.y, 1.08f, 0.02f);
}

TEST_F(PlayerControlsTest, GravityPullsAtTwentyMetresPerSecondSquaredUntilTheGround) {
  player.transform().setPosition({0, 6, 0});
  world.step(kFrame);
  EXPECT_NEAR(controls.velocity().y, -20 * kFrame, 1e-4f);
  test_support::stepFrames(world, 9);
  EXPECT_NEAR(controls.velocity().y, -20 * 10 * kFrame, 1e-3f);
  EXPECT_FALSE(controller.isGrounded());
  // Each frame moves by the speed after that frame's pull: 20 (1 + 2 + ... + 10) dt^2 in all.
  EXPECT_NEAR(player.transform().position().y, 6 - 20 * 55 * kFrame * kFrame, 1e-3f);
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return controller.isGrounded(); }, 200));
  world.step(kFrame);
  // On the ground the vertical speed starts again from 0 each frame.
  EXPECT_NEAR(controls.velocity().y, -20 * kFrame, 1e-4f);
  EXPECT_NEAR(player.transform().position().y, 1.08f, 0.02f);
}

TEST_F(PlayerControlsTest, HoldingJumpJumpsAgainAtEveryLanding) {
  settle();
  feed().setKey(Key::Space, true);
  int jumps = 0;
  float highest = 0;
  bool grounded = true;
  for (int i = 0; i < 3 * 72; ++i) {
    world.step(kFrame);
    if (grounded && !controller.isGrounded()) ++jumps;
    grounded = controller.isGrounded();
    highest = std::max(highest, player.transform().position().y);
  }
  // Each jump lasts 2 x 8 / 20 = 0.8 s and rises 8^2 / (2 x 20) = 1.6 m.
  EXPECT_GE(jumps, 3);
  EXPECT_LE(jumps, 4);
  EXPECT_NEAR(highest - 1.08f, 1.6f, 0.1f);
  feed().setKey(Key::Space, false);
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return controller.isGrounded(); }, 120));
  test_support::stepFrames(world, 60);
  EXPECT_TRUE(controller.isGrounded());
}

}  // namespace
}  // namespace demo_test
