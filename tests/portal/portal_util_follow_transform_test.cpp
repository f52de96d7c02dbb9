// Following a target's world position and, when asked, its rotation.
#include "portal/portal_util_follow_transform.h"

#include <gtest/gtest.h>

#include "transport_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using test_support::sameRotation;

TEST(FollowTransform, ItTakesTheTargetsWorldPoseEachFrame) {
  QuietWorld world;
  SceneObject& parent = world.createObject("Parent");
  parent.transform().setPosition({1, 2, 3});
  SceneObject& target = world.createObject("Target", &parent.transform());
  target.transform().setLocalPosition({0, 1, 0});
  target.transform().setLocalRotation(Quaternion::euler(0, 45, 0));
  auto& follower = world.createObject("Follower").addComponent<PortalUtil_FollowTransform>();
  EXPECT_TRUE(follower.FollowRotation);
  follower.Target = target;
  world.step(kFrame);
  // The parent at (1, 2, 3) plus the target's local (0, 1, 0) gives (1, 3, 3). A follower that
  // copied the local position would end at (0, 1, 0) and fail here.
  EXPECT_TRUE(near(follower.transform().position(), {1, 3, 3}));
  EXPECT_TRUE(sameRotation(follower.transform().rotation(), Quaternion::euler(0, 45, 0)));

  // The target is still turned by 45° below, so a rotation that stays at identity shows the switch
  // at work, while the new position shows that following itself goes on.
  follower.FollowRotation = false;
  follower.transform().setRotation(Quaternion::identity());
  parent.transform().setPosition({0, 0, 0});
  world.step(kFrame);
  EXPECT_TRUE(near(follower.transform().position(), {0, 1, 0}));
  EXPECT_TRUE(sameRotation(follower.transform().rotation(), Quaternion::identity()));
}

TEST(FollowTransform, WithoutATargetItStaysWhereItIs) {
  QuietWorld world;
  auto& follower = world.createObject("Follower").addComponent<PortalUtil_FollowTransform>();
  follower.transform().setPosition({4, 5, 6});
  // The direct call and the frame step are separate ways into the same work, and both have to
  // leave the position alone while Target is empty.
  follower.Follow();
  world.step(kFrame);
  EXPECT_TRUE(near(follower.transform().position(), {4, 5, 6}));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
