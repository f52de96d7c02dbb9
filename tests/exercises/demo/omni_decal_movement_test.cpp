// The decal slides along its speed, 1 m/s along z by default, and turns around beyond |z| = 2.
#include "exercises/demo/omni_decal_movement.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/log_capture.h"

namespace {

constexpr float kTenth = 0.1f;

TEST(OmniDecalMovement, SlidesAlongZAndTurnsBackBeyondTwo) {
  test_support::QuietWorld world;
  engine::SceneObject& decal = world.createObject("Decal");
  decal.transform().setPosition({0.5f, 0, 1.55f});
  auto& slide = decal.addComponent<OmniDecalMovement>();
  // Each row goes on from where the last one ended: step that many frames, then compare height
  // along z and the sign of the speed. From 1.55, four steps of 0.1 reach 1.95; the fifth reaches
  // 2.05 and turns the speed in that same frame. The stops lie 0.05 to either side of the limit,
  // so rounding can't shift the turn to another frame.
  const struct {
    int frames;
    float z;
    float speed;
  } path[] = {{4, 1.95f, 1},    {1, 2.05f, -1}, {1, 1.95f, -1},
              {39, -1.95f, -1}, {1, -2.05f, 1}, {1, -1.95f, 1}};
  for (const auto& p : path) {
    for (int i = 0; i < p.frames; ++i) world.step(kTenth);
    EXPECT_NEAR(decal.transform().position().z, p.z, 1e-3f);
    EXPECT_EQ(slide.speed().z, p.speed) << "at z " << p.z;
  }
  EXPECT_FLOAT_EQ(decal.transform().position().x, 0.5f);
}

TEST(OmniDecalMovement, StartedBeyondTheLimitItTurnsEveryFrame) {
  test_support::QuietWorld world;
  engine::SceneObject& decal = world.createObject("Decal");
  decal.transform().setPosition({0, 0, 5});
  auto& slide = decal.addComponent<OmniDecalMovement>();
  float speed = 1;
  for (int i = 0; i < 6; ++i) {
    world.step(kTenth);
    // Flipped before the comparison, since the turn comes in the same step as the move: 5 goes to
    // 5.1 and turns, then back to 5.0, still beyond 2, and turns again.
    speed = -speed;
    EXPECT_EQ(slide.speed().z, speed) << "frame " << i;
  }
  EXPECT_NEAR(decal.transform().position().z, 5.0f, 0.11f);  // jittering in place
}

}  // namespace
