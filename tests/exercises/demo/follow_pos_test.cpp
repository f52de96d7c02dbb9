// Kept at a fixed offset from another object, every frame.
#include "exercises/demo/follow_pos.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

TEST(FollowPos, StaysAtTheOffsetFromItsTarget) {
  test_support::QuietWorld world;
  engine::SceneObject& hand = world.createObject("Hand");
  engine::SceneObject& light = world.createObject("Light");
  auto& follow = light.addComponent<FollowPos>();
  follow.target = hand;
  follow.offset = {0, 0.1f, 0};
  hand.transform().setPosition({1, 1, 1});
  world.step(0.02f);
  EXPECT_TRUE(test_support::near(light.transform().position(), {1, 1.1f, 1}));
  hand.transform().setPosition({-2, 0, 5});
  world.step(0.02f);
  EXPECT_TRUE(test_support::near(light.transform().position(), {-2, 0.1f, 5}));
  world.destroyImmediate(hand);  // a target gone leaves it where it was
  world.step(0.02f);
  EXPECT_TRUE(test_support::near(light.transform().position(), {-2, 0.1f, 5}));
}

}  // namespace
