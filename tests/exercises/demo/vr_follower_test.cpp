// The trailing panel: each frame it blends a fixed fraction from its last pose toward the
// followed one, and its canvas group fades out during the sixteenth second.
#include "exercises/demo/vr_follower.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::near;
using test_support::sameRotation;

// A panel with a canvas group trails a followed transform, and the tests read its pose and alpha
// after steps of chosen length. Each frame blends from the stored previous pose, which then takes
// the result, so the blend depends on the count of frames and not on their length. The fade runs
// on elapsed time instead.
class VRFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    followed.setPositionAndRotation({1, 2, 3}, Quaternion::euler(0, 90, 0));
    follower.T = followed;
  }

  test_support::QuietWorld world;
  engine::Transform& followed = world.createObject("Head").transform();
  engine::SceneObject& panel = world.createObject("Panel");
  engine::CanvasGroup& group = panel.addComponent<engine::CanvasGroup>();
  VRFollower& follower = panel.addComponent<VRFollower>();
};

TEST_F(VRFollowerTest, AFullBlendCopiesThePoseEveryFrame) {
  follower.smooth = 1;
  world.step(0.1f);
  EXPECT_TRUE(near(panel.transform().position(), {1, 2, 3}));
  EXPECT_TRUE(sameRotation(panel.transform().rotation(), followed.rotation()));
  followed.setPosition({-1, 0, 0});
  world.step(0.1f);
  EXPECT_TRUE(near(panel.transform().position(), {-1, 0, 0}));
}

// The blend starts from previousPos and previousRot, not from the panel's own transform, so with a
// fraction of 0 the panel goes to that stored pose and stays there.
TEST_F(VRFollowerTest, NoBlendHoldsTheStartingPoseTheSceneGave) {
  follower.previousPos = {0, 1.5f, 1};
  follower.previousRot = Quaternion::euler(0, -30, 0);
  follower.smooth = 0;
  for (int i = 0; i < 5; ++i) world.step(0.1f);
  EXPECT_TRUE(near(panel.transform().position(), {0, 1.5f, 1}));
  EXPECT_TRUE(sameRotation(panel.transform().rotation(), Quaternion::euler(0, -30, 0)));
}

TEST_F(VRFollowerTest, BlendsAFractionOfTheRemainingWayPerFrame) {
  follower.smooth = 0.25f;
  world.step(1.0f);  // however long the frame
  // The stored position starts at the origin, so a quarter of (1, 2, 3) is covered. The next frame
  // covers a quarter of what is left: in x, 0.25 + 0.25 * 0.75 = 0.4375.
  EXPECT_TRUE(near(panel.transform().position(), {0.25f, 0.5f, 0.75f}));
  world.step(0.01f);
  EXPECT_TRUE(near(panel.transform().position(), {0.4375f, 0.875f, 1.3125f}));
  EXPECT_TRUE(near(follower.previousPos, panel.transform().position()));
}

TEST_F(VRFollowerTest, ThePanelFadesOutInItsSixteenthSecond) {
  const struct {
    double at;
    float alpha;
  } times[] = {{1, 1}, {15, 1}, {15.5, 0.5f}, {15.75, 0.25f}, {16, 0}, {20, 0}};
  // The times must rise, as the world only steps forward. Between 15 and 16 s alpha is 16 minus
  // the time, so 15.75 gives 0.25; outside that second it holds at 1 or 0.
  for (const auto& t : times) {
    test_support::stepUntilTime(world, t.at, 1.0f / 64.0f);
    EXPECT_NEAR(group.alpha(), t.alpha, 1e-3f) << "at " << t.at;
  }
  // The clock goes on counting after the fade has ended.
  EXPECT_NEAR(follower.time, 20.0f, 1e-3f);
}

}  // namespace
