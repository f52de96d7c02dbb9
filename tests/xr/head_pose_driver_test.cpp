/*
 * Checks that stopping the tracking subsystems freezes the head and ends hand tracking, even when
 * a new timeline is played afterwards.
 */
#include "xr/head_pose_driver.h"

#include <gtest/gtest.h>

#include "tests/xr/tracking_fixture.h"

namespace xr::test {
namespace {

TEST_F(TrackingTest, NothingMovesOrTracksOnceStopped) {
  // One tracked frame puts the head at the standing pose, so the frozen position is a real one.
  world.step(kStep);
  const Vector3 before = head.transform().localPosition();
  EXPECT_EQ(before, standingUser().head.position);
  runtime.generalSettings()->manager().stopSubsystems();
  play(kWalkAndPinch);
  test_support::stepFrames(world, 8, kStep);
  EXPECT_EQ(head.transform().localPosition(), before);
  EXPECT_FALSE(leftHand.isTracked());
  EXPECT_FALSE(leftHand.getFingerIsPinching(HandFinger::Index));
}

}  // namespace
}  // namespace xr::test
