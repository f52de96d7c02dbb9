// Straightening the tracking space: only the turn about the vertical is kept, at once or by a
// fraction of the way per frame (unclamped).
#include "portal/straighten_tracking_space.h"

#include <gtest/gtest.h>

#include "transport_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using test_support::sameRotation;

const Quaternion kTilted = Quaternion::euler(30, 90, 0);
const Quaternion kLevel = Quaternion::euler(0, 90, 0);

TEST(Straighten, AtOnceOnlyTheTurnAboutTheVerticalIsLeft) {
  QuietWorld world;
  auto& s = world.createObject("TrackingSpace").addComponent<StraightenTrackingSpace>();
  s.useLerp = false;
  s.transform().setRotation(Quaternion::euler(30, 90, 20));
  world.step(kFrame);
  EXPECT_TRUE(sameRotation(s.transform().rotation(), kLevel));
}

TEST(Straighten, GraduallyItMovesTheFrameTimesSpeedFractionTowardLevel) {
  struct Case {
    float speed, dt;
  };
  // Within one step, in the late step or the frame step, and past level when speed × dt > 1.
  for (const Case c : {Case{1, kFrame}, Case{2, 0.1f}, Case{5, 0.3f}}) {
    for (const bool late : {true, false}) {
      QuietWorld world;
      auto& s = world.createObject("TrackingSpace").addComponent<StraightenTrackingSpace>();
      s.speed = c.speed;
      s.useLateUpdate = late;
      s.transform().setRotation(kTilted);
      world.step(c.dt);
      const Quaternion expected = Quaternion::lerpUnclamped(kTilted, kLevel, c.speed * c.dt);
      EXPECT_TRUE(sameRotation(s.transform().rotation(), expected)) << c.speed << " " << late;
    }
  }
  // Overshooting leaves it tilted the other way.
  QuietWorld world;
  auto& s = world.createObject("TrackingSpace").addComponent<StraightenTrackingSpace>();
  s.speed = 5;
  s.transform().setRotation(kTilted);
  world.step(0.3f);
  const engine::Vector3 forward = s.transform().forward();
  EXPECT_GT(forward.y, 0.01f);  // started pitched down (x 30), now pitched up
}

}  // namespace
}  // namespace Quendal::Luminarch::test
