// The demo's portal gun: which button places which portal, where and facing which way, and which
// walls take portals.
#include "exercises/demo/portal_gun.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "exercises/demo/portal.h"
#include "tests/exercises/demo/demo_test_support.h"

namespace demo_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

class PortalGunTest : public ::testing::Test, public DemoWorld {
 protected:
  PortalGunTest() {
    gun.Red = red;
    gun.Blue = blue;
    red.Other = blue;
    blue.Other = red;
    red.PortalView =
        world.createObject("Red View", &red.transform()).addComponent<engine::Camera>();
    blue.PortalView =
        world.createObject("Blue View", &blue.transform()).addComponent<engine::Camera>();
    red.transform().setPosition(redHome);
    blue.transform().setPosition(blueHome);
    test_support::stepFrames(world, 10);  // standing on the floor, looking along +z
  }

  // Presses and releases mouse buttons within one frame.
  void click(bool left, bool right) {
    for (int b : {0, 1}) {
      if ((b == 0 && left) || (b == 1 && right)) {
        feed().setMouseButton(b, true);
        feed().setMouseButton(b, false);
      }
    }
    world.step(kFrame);
  }
  void expectHome() {
    EXPECT_EQ(red.transform().position(), redHome);
    EXPECT_EQ(blue.transform().position(), blueHome);
  }

  const Vector3 redHome{-30, -50, 0}, blueHome{30, -50, 0};
  Portal& red = world.createObject("Red").addComponent<Portal>();
  Portal& blue = world.createObject("Blue").addComponent<Portal>();
  PortalGun& gun = player.addComponent<PortalGun>();
};

TEST_F(PortalGunTest, TheLeftButtonPlacesRedAndTheRightBlueOutOfTheWall) {
  box(world, "Wall", {0, 1.5f, 6}, {10, 3, 0.2f}, PortalGun::kPortalWallLayer);
  const float eyeY = camera.transform().position().y;
  click(true, false);
  // The wall's near face is at z = 5.9, its normal -z: the portal stands 0.6 m out from it.
  EXPECT_TRUE(Vector3::distance(red.transform().position(), {0, eyeY, 5.3f}) < 1e-3f)
      << red.transform().position().toString();
  EXPECT_TRUE(Vector3::distance(red.transform().forward(), Vector3::back()) < 1e-4f);
  EXPECT_TRUE(Vector3::distance(red.transform().up(), Vector3::up()) < 1e-4f);
  EXPECT_EQ(blue.transform().position(), blueHome);

  // Turned to a side wall, the right button moves blue there.
  box(world, "Side", {-5, 1.5f, 0}, {0.2f, 3, 10}, PortalGun::kPortalWallLayer);
  player.transform().setRotation(Quaternion::euler(0, -90, 0));
  click(false, true);
  EXPECT_TRUE(Vector3::distance(blue.transform().position(), {-4.3f, eyeY, 0}) < 1e-3f)
      << blue.transform().position().toString();
  EXPECT_TRUE(Vector3::distance(blue.transform().forward(), Vector3::right()) < 1e-4f);
  EXPECT_TRUE(Vector3::distance(red.transform().position(), {0, eyeY, 5.3f}) < 1e-3f);
}

TEST_F(PortalGunTest, BothButtonsInOneFramePlaceRed) {
  box(world, "Wall", {0, 1.5f, 6}, {10, 3, 0.2f}, PortalGun::kPortalWallLayer);
  click(true, true);
  EXPECT_NEAR(red.transform().position().z, 5.3f, 1e-3f);
  EXPECT_EQ(blue.transform().position(), blueHome);
}

TEST_F(PortalGunTest, OnlyAFirstHitOnAPortalWallPlacesAnything) {
  // Aiming at a portal wall without clicking, or holding a button down, places nothing.
  box(world, "Wall", {0, 1.5f, 6}, {10, 3, 0.2f}, PortalGun::kPortalWallLayer);
  world.step(kFrame);
  expectHome();
  feed().setMouseButton(0, true);
  world.step(kFrame);
  const Vector3 placed = red.transform().position();
  red.transform().setPosition(redHome);
  world.step(kFrame);  // still held
  expectHome();
  feed().setMouseButton(0, false);
  EXPECT_NEAR(placed.z, 5.3f, 1e-3f);

  // A box on any other layer in front of the wall stops the shot.
  for (int layer : {0, 8, 9, 11}) {
    SCOPED_TRACE(layer);
    engine::SceneObject& screen = box(world, "Screen", {0, 1.5f, 3}, {4, 3, 0.2f}, layer);
    click(true, false);
    click(false, true);
    expectHome();
    world.destroyImmediate(screen);
  }
  // Nothing in the way and nothing behind: no hit.
  player.transform().setRotation(Quaternion::euler(0, 180, 0));
  click(true, false);
  expectHome();
}

}  // namespace
}  // namespace demo_test
