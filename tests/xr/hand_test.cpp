/*
 * Plays a scripted timeline through the tracking fixture and compares the head and both hands,
 * frame by frame, with what the timeline gives for the same moment. It also covers pinching, the
 * loss of one hand and the step from tracking space to world space.
 */
#include "xr/hand.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/xr/tracking_fixture.h"
#include "xr/sim/timeline.h"

namespace xr::test {
namespace {

TEST_F(TrackingTest, HandsAndHeadFollowTheTimelineBeforeTheFrameCallbacks) {
  play(kWalkAndPinch);
  std::string error;
  // Parsed a second time, so the expected values do not come from the playback being tested.
  const Timeline timeline = *parseTimeline(kWalkAndPinch, error);
  Vector3 lastRightSeen;
  for (int frame = 1; frame <= 10; ++frame) {
    world.step(kStep);
    const double t = frame * kStep;
    const TrackingSample expected = timeline.sample(t);
    SCOPED_TRACE("t=" + std::to_string(t));

    EXPECT_TRUE(approximatelyEqual(head.transform().localPosition(), expected.head.position));
    EXPECT_TRUE(near(head.transform().localRotation(), expected.head.rotation));
    EXPECT_TRUE(
        approximatelyEqual(leftObject.transform().localPosition(), expected.left.pose.position));
    EXPECT_EQ(probe.seen, leftObject.transform().localPosition());  // already moved in update()
    EXPECT_EQ(leftHand.isTracked(), true);
    // The bound is inclusive: at exactly 1.0 the left index finger already pinches and the right
    // hand is already lost.
    EXPECT_EQ(leftHand.getFingerIsPinching(HandFinger::Index), t >= 1.0);
    EXPECT_FLOAT_EQ(leftHand.getFingerPinchStrength(HandFinger::Index), t >= 1.0 ? 1.0f : 0.0f);
    EXPECT_FALSE(leftHand.getFingerIsPinching(HandFinger::Middle));

    EXPECT_EQ(rightHand.isTracked(), t < 1.0);
    if (rightHand.isTracked()) {
      // Refreshed only while tracked, so it keeps the last good position for the frames after the
      // loss.
      lastRightSeen = rightObject.transform().localPosition();
    } else {
      // An untracked hand stays where it was last seen.
      EXPECT_EQ(rightObject.transform().localPosition(), lastRightSeen);
    }
  }
  // Tracking space is local to the rig: turned half round and moved.
  EXPECT_TRUE(approximatelyEqual(head.transform().position(), {10, 1.7f, 3}));
}

}  // namespace
}  // namespace xr::test
