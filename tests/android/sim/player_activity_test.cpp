// The engine's player class stand-in, which holds the running activity for the bridge.
#include "android/sim/player_activity.h"

#include <gtest/gtest.h>

#include "android/android_java.h"
#include "engine/core/world.h"

namespace android {
namespace {

TEST(PlayerClass, TheCurrentActivityComesFromThePlayerClass) {
  engine::World world;
  world.logger().removeStandardErrorSink();
  engine::LogCapture capture(world.logger());
  AndroidJavaObject activity = currentActivity(world);
  ASSERT_FALSE(activity.isNull());
  EXPECT_EQ(activity.raw()->className(), kActivityClass);
  EXPECT_EQ(currentActivity(world).raw(), activity.raw());
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace android
