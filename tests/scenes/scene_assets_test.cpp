// The scenes' default user comes from the data root; a world without one says so and runs on.
#include "scenes/scene_assets.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "scenes/build_list.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/test_platform.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {
namespace {

TEST(DefaultUser, ComesFromTheDataRootsUsersFolder) {
  engine::World world(test_support::testPlatform());
  engine::LogCapture log(world.logger());
  loadDefaultUser(world, "portal_visit.json");
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  EXPECT_FALSE(world.service<xr::SimulatedHeadset>().timeline().keys().empty());

  loadDefaultUser(world, "nobody.json");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("/users/nobody.json"), std::string::npos)
      << log.lines()[0].text;
}

TEST(DefaultUser, TheKeyboardUserStaysTheUserOfALoadedScene) {
  engine::World world(test_support::testPlatform());
  auto& headset = world.service<xr::SimulatedHeadset>();
  headset.useKeyboardMouse();
  registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("breathing"));
  EXPECT_EQ(headset.mode(), xr::SimulatedHeadset::Mode::KeyboardMouse);
  EXPECT_TRUE(headset.timeline().keys().empty());
}

TEST(DefaultUser, AWorldWithoutDataSaysSoAndThePortalSceneStillRuns) {
  engine::World world;
  engine::LogCapture log(world.logger());
  registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("portal"));
  test_support::stepFrames(world, 72);
  EXPECT_TRUE(
      log.contains("No data folder is set, so the scene's default user (users/portal_visit.json) "
                   "is not loaded"));
  EXPECT_TRUE(world.service<xr::SimulatedHeadset>().timeline().keys().empty());
}

}  // namespace
}  // namespace scenes
