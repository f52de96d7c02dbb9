// The portal gun: each press fires once, at the first portal with the left mouse button or the
// right hand's primary button and at the second with the right button or the secondary one; a
// hit puts the portal on the wall facing out of it and grows it back to its size; a miss within
// 40 m changes nothing.
#include "portal/examples/portal_gun_example.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/light.h"
#include "examples_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

class PortalGun : public ExampleScene {
 protected:
  PortalGun() {
    pair(first, second);
    first.portal->transform().setLocalScale({1, 2, 1});
    engine::SceneObject& gunObject = world.createObject("Gun");
    gunObject.transform().setPositionAndRotation({0, 1, 0}, Quaternion::euler(0, -90, 0));  // −x
    gun = &gunObject.addComponent<PortalGunExample>();
    gun->portal1 = first.portal;
    gun->portal2 = second.portal;
    gun->light = world.createObject("Flash").addComponent<engine::Light>();
    gun->light->setEnabled(false);
    gun->light->setIntensity(0);
    frame();  // its first frame records the portals' sizes
  }

  void press(int button, bool down) {
    feed.setMouseButton(button, down);
    frame();
  }

  engine::BoxCollider& westWall = wall("West", {-4.1f, 1.5f, 0}, {0.2f, 3, 8});
  TransportPortal first = makeTransportPortal(world, "First", {{0, 5, 10}});
  TransportPortal second = makeTransportPortal(world, "Second", {{5, 5, 10}});
  PortalGunExample* gun = nullptr;
};

TEST_F(PortalGun, AHitPutsThePortalOnTheWallFacingOutAndGrowsIt) {
  press(0, true);
  engine::Transform& t = first.portal->transform();
  EXPECT_TRUE(near(t.position(), {-4, 1, 0}));
  // Its back along the wall's normal (+x): the surface's front looks into the room.
  EXPECT_TRUE(near(t.rotation() * Vector3{0, 0, -1}, {1, 0, 0}));
  EXPECT_NEAR(t.eulerAngles().z, 0, 1e-3f);
  EXPECT_EQ(first.portal->wallCollider.get(), &westWall);
  EXPECT_LT(t.localScale().x, 0.2f);  // growing from nothing
  test_support::stepSeconds(world, 2);
  EXPECT_NEAR(t.localScale().x, 1, 0.011f);
  EXPECT_NEAR(t.localScale().y, 2, 0.022f);
  EXPECT_TRUE(near(second.portal->transform().position(), {5, 5, 10}));
}

TEST_F(PortalGun, HoldingTheButtonFiresOnceAndReleasingAllButtonsReArmsIt) {
  press(0, true);
  first.portal->transform().setPosition({0, 5, 10});
  for (int i = 0; i < 5; ++i) press(0, true);
  EXPECT_TRUE(near(first.portal->transform().position(), {0, 5, 10}));
  // The other button while the first is held fires nothing either.
  press(1, true);
  EXPECT_TRUE(near(second.portal->transform().position(), {5, 5, 10}));
  press(0, false);
  press(1, false);
  press(1, true);
  EXPECT_TRUE(near(second.portal->transform().position(), {-4, 1, 0}));
  EXPECT_TRUE(near(first.portal->transform().position(), {0, 5, 10}));
}

TEST_F(PortalGun, TheRightHandsButtonsFireToo) {
  engine::InputDevice hand = connectHand(false);
  EXPECT_EQ(gun->_rightHandDevice, hand);
  devices.setFeature(hand, engine::CommonUsages::secondaryButton, true);
  frame();
  frame();
  EXPECT_TRUE(near(second.portal->transform().position(), {-4, 1, 0}));
  // A left hand is not kept.
  connectHand(true);
  EXPECT_EQ(gun->_rightHandDevice, hand);
}

TEST_F(PortalGun, AMissChangesNothingAndFlashesNoLight) {
  gun->transform().setRotation(Quaternion::euler(0, 90, 0));  // +x: nothing within 40 m
  press(0, true);
  test_support::stepFrames(world, 3);
  EXPECT_TRUE(near(first.portal->transform().position(), {0, 5, 10}));
  EXPECT_TRUE(near(first.portal->transform().localScale(), {1, 2, 1}));
  EXPECT_FALSE(gun->light->enabled());
  EXPECT_EQ(gun->light->intensity(), 0);
}

TEST_F(PortalGun, AHitFlashesTheLightUpAndDownAgain) {
  press(0, true);
  EXPECT_TRUE(gun->light->enabled());
  EXPECT_NEAR(gun->light->intensity(), 2.5f, 1e-4f);  // half of the way to 5 at once
  test_support::stepSeconds(world, 1);
  EXPECT_FALSE(gun->light->enabled());
  EXPECT_LT(gun->light->intensity(), 0.02f);
}

TEST_F(PortalGun, OnAFloorThePortalsUpFollowsTheShot) {
  wall("Floor", {0, -0.1f, 0}, {20, 0.2f, 20});
  gun->alignWithViewDirectionOnHorizontalSurfaces = true;
  gun->transform().setRotation(Quaternion::lookRotation({0, -1, 1}));  // down and ahead (+z)
  press(0, true);
  const engine::Transform& t = first.portal->transform();
  EXPECT_TRUE(near(t.position(), {0, 0, 1}, 1e-3f));
  EXPECT_TRUE(near(t.rotation() * Vector3{0, 0, -1}, {0, 1, 0}));
  EXPECT_TRUE(near(t.up(), {0, 0, 1}, 1e-3f));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
