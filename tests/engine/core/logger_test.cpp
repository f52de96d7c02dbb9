/*
 * Checks that switching a world's logger off drops a warning and an error alike, and that a
 * capture attached to it records what passes while it is on, in order and with its level.
 */
#include "engine/core/logger.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine::test {
namespace {

TEST(Logger, SwitchSilencesEveryLevelAndCaptureSeesLines) {
  World world;
  world.logger().removeStandardErrorSink();
  LogCapture capture(world.logger());
  world.logger().info("one");
  world.logger().setEnabled(false);
  world.logger().warning("dropped");
  world.logger().error("dropped");
  world.logger().setEnabled(true);
  world.logger().error("two");
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Info);
  EXPECT_TRUE(capture.contains("two"));
  EXPECT_FALSE(capture.containsSubstring("dropped"));
}

}  // namespace
}  // namespace engine::test
