// The launcher: it creates a laser at its fire point and removes it a second after it stops.
#include "portal_experience/laser_start.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "portal_experience/portal_manager.h"
#include "portal_experience/tarsel_laser.h"
#include "tests/portal_experience/fixtures.h"
#include "tests/support/log_capture.h"

namespace portal_experience_test {
namespace {

using engine::Layers;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// Turns an object's forward axis to world up, so that a beam fired along it goes to the ceiling.
// World forward serves as the up hint, because the usual up would be parallel to the view
// direction.
const Quaternion kUp = Quaternion::lookRotation(Vector3::up(), Vector3::forward());

// A launcher under a hand, its fire point 5 cm ahead and turned up, its ray effect and the laser
// template; a ceiling above.
struct LauncherTest : ::testing::Test {
  // Runs after the members below are built. The ceiling is 0.02 thick and centred at height 3, so
  // its underside at 2.99 is 1.99 metres above the fire point, well within the beam's 5.
  LauncherTest() {
    hand.transform().setPosition({0, 1, 0});
    firePoint.transform().setLocalPosition({0, 0, 0.05f});
    firePoint.transform().setLocalRotation(kUp);
    launcher.FirePoint = firePoint;
    launcher.RayParticles = rayParticles;
    launcher.Prefabs.emplace_back(makeLaserTemplate(world, 5));
    makeTarget(world, "Plane", {0, 3, 0}, {4, 0.02f, 4}, Layers::kRoom, "Ceiling");
  }

  // Searches the world afresh on every call, so a result shows the lasers of that moment. The
  // pointers must not be used once their laser has been removed. The template is not among them.
  std::vector<Tarsel_Laser*> lasers() const {
    std::vector<Tarsel_Laser*> out;
    world.findObjectsOfType(out);
    return out;
  }

  test_support::QuietWorld world;
  // State kept per world and shared with the lasers; its _volume is how these tests see whether a
  // beam is pumping.
  PortalManager::Statics& visit = PortalManager::statics(world);
  SceneObject& hand = world.createObject("Hand");
  SceneObject& launcherObject = world.createObject("LaserStart", &hand.transform());
  SceneObject& firePoint = world.createObject("FirePoint", &launcherObject.transform());
  SceneObject& rayParticles = world.createObject("RayParticles", &launcherObject.transform());
  LaserStart& launcher = launcherObject.addComponent<LaserStart>();
};

TEST_F(LauncherTest, FiringTwiceMakesOneLaserAtTheFirePoint) {
  // Switched off first, so that finding it active below proves Fire(true) turned it on.
  rayParticles.setActive(false);
  launcher.Fire(true);
  launcher.Fire(true);
  ASSERT_EQ(lasers().size(), 1u);
  SceneObject* laser = launcher.instance();
  ASSERT_NE(laser, nullptr);
  // The laser hangs under the launcher, not under the fire point, yet starts with the fire point's
  // position and rotation.
  EXPECT_EQ(laser->transform().parent(), &launcherObject.transform());
  EXPECT_TRUE(nearEach(laser->transform().position(), {0, 1, 0.05f}));
  EXPECT_LT(Quaternion::angle(laser->transform().rotation(), kUp), 0.01f);
  EXPECT_TRUE(launcher.fire);
  EXPECT_TRUE(rayParticles.activeSelf());

  world.step(kFrame);
  // One frame of the beam on the ceiling adds 0.001.
  EXPECT_FLOAT_EQ(visit._volume, 0.001f);
}

TEST_F(LauncherTest, StoppingTwiceFreezesTheLaserAndRemovesItOneSecondLater) {
  launcher.Fire(true);
  world.step(kFrame);
  // Fetched before the stop, and still usable below because the laser stays in the world for
  // another second.
  Tarsel_Laser* laser = lasers().at(0);
  launcher.Fire(false);
  launcher.Fire(false);
  EXPECT_FALSE(launcher.fire);
  EXPECT_FALSE(rayParticles.activeSelf());
  EXPECT_TRUE(laser->frozen());

  // Read after the stop, so any later growth would come from the frozen laser.
  const float volume = visit._volume;
  test_support::stepUntilTime(world, world.time().timeAsDouble() + 0.9);
  EXPECT_EQ(lasers().size(), 1u);
  EXPECT_FLOAT_EQ(visit._volume, volume);  // a frozen laser no longer pumps
  // 0.9 and 0.2 seconds bracket the delay: the laser is there just before the full second and gone
  // at 1.1. The repeated stop has not pushed the removal back.
  test_support::stepUntilTime(world, world.time().timeAsDouble() + 0.2);
  EXPECT_TRUE(lasers().empty());
}

// A launcher that has not fired ignores the stop entirely, so its ray effect stays on, whereas a
// stop after firing switches it off.
TEST_F(LauncherTest, TheFirstStopDoesNothing) {
  launcher.Fire(false);
  EXPECT_TRUE(rayParticles.activeSelf());
  EXPECT_TRUE(lasers().empty());
}

TEST_F(LauncherTest, FiringAgainWithinTheSecondReplacesTheFrozenLaserAtOnce) {
  launcher.Fire(true);
  world.step(kFrame);
  launcher.Fire(false);
  world.step(kFrame);
  launcher.Fire(true);
  // Counted without stepping a frame: the old laser must already be gone when Fire returns, not
  // left for its delay to remove.
  const std::vector<Tarsel_Laser*> now = lasers();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_FALSE(now[0]->frozen());
  // 1.5 seconds is well past the moment when the first laser's removal was due.
  test_support::stepUntilTime(world, world.time().timeAsDouble() + 1.5);
  EXPECT_EQ(lasers().size(), 1u);  // the replacement is not caught by the old delay
}

}  // namespace
}  // namespace portal_experience_test
