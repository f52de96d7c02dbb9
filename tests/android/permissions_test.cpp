/*
 * Walks one permission through request, answer and withdrawal, and a second through a refusal,
 * stepping the world after each request because the answer comes with the frame.
 */
#include "android/permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/frame_stepper.h"

namespace android {
namespace {

using Strings = std::vector<std::string>;
using test_support::kFrame;

TEST(Permissions, AreAnsweredByTheSimulatedUserAtTheEndOfTheFrame) {
  engine::World world;
  auto& permissions = world.service<Permissions>();
  EXPECT_FALSE(permissions.isGranted(kRecordAudio));
  permissions.request(kRecordAudio);
  EXPECT_FALSE(permissions.isGranted(kRecordAudio));
  world.step(kFrame);
  EXPECT_TRUE(permissions.isGranted(kRecordAudio));

  // Affects only answers given from here on; recording, granted a frame earlier, stays granted
  // below.
  permissions.setUserAnswer(false);
  permissions.request(kWriteExternalStorage);
  world.step(kFrame);
  EXPECT_FALSE(permissions.isGranted(kWriteExternalStorage));
  EXPECT_TRUE(permissions.isGranted(kRecordAudio));
  // A refused request is listed like a granted one, in the order of asking.
  EXPECT_EQ(permissions.requests(),
            (Strings{std::string(kRecordAudio), std::string(kWriteExternalStorage)}));
  permissions.setGranted(kRecordAudio, false);
  EXPECT_FALSE(permissions.isGranted(kRecordAudio));
}

}  // namespace
}  // namespace android
