// The companion: late in each frame it eases toward its target, held between 1.5 and 1000 m high,
// and turns toward the target's rotation; without a target it says so once.
#include "exercises/demo/follow.h"

#include <gtest/gtest.h>

#include "engine/core/logger.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::kFrame;
using test_support::near;
using test_support::sameRotation;

TEST(Follow, SettlesOnTheTargetHeldWithinItsHeights) {
  const struct {
    float targetHeight;
    float heldAt;
  } cases[] = {{0.4f, 1.5f}, {1.5f, 1.5f}, {3, 3}, {1200, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.targetHeight);
    test_support::QuietWorld world;
    engine::Transform& target = world.createObject("Target").transform();
    target.setPositionAndRotation({2, c.targetHeight, -1}, Quaternion::euler(0, 90, 0));
    engine::SceneObject& orb = world.createObject("Orb");
    orb.addComponent<Follow>().target = target;
    test_support::stepSeconds(world, 10);
    EXPECT_TRUE(near(orb.transform().position(), {2, c.heldAt, -1}, 1e-3f));
    EXPECT_TRUE(sameRotation(orb.transform().rotation(), target.rotation()));
  }
}

TEST(Follow, EasesByTheSmoothingTimes) {
  test_support::QuietWorld world;
  engine::Transform& target = world.createObject("Target").transform();
  target.setPositionAndRotation({0, 2, 10}, Quaternion::euler(0, 90, 0));
  engine::SceneObject& orb = world.createObject("Orb");
  orb.transform().setPosition({0, 2, 0});
  auto& follow = orb.addComponent<Follow>();
  follow.target = target;
  world.step(0.03f);
  // A tenth of the rotation smoothing time: a tenth of the way round; the spring has only begun.
  EXPECT_TRUE(sameRotation(orb.transform().rotation(), Quaternion::euler(0, 9, 0), 0.01f));
  EXPECT_GT(orb.transform().position().z, 0.0f);
  EXPECT_LT(orb.transform().position().z, 1.0f);
  const float after = orb.transform().position().z;
  world.step(0.3f);  // one smoothing time on, well on its way but not there
  EXPECT_GT(orb.transform().position().z, after + 2);
  EXPECT_LT(orb.transform().position().z, 10.0f);
}

TEST(Follow, WithoutATargetItLogsOnceAndStays) {
  test_support::QuietWorld world;
  engine::LogCapture log(world.logger());
  engine::SceneObject& orb = world.createObject("Orb");
  orb.transform().setPosition({1, 1, 1});
  orb.addComponent<Follow>();
  test_support::stepFrames(world, 5);
  EXPECT_EQ(log.count("Target not assigned."), 1);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back().level, engine::LogLevel::Error);
  EXPECT_TRUE(near(orb.transform().position(), {1, 1, 1}));
}

}  // namespace
