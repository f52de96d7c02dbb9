// The scenes' default user comes from the data root; a world without one says so and runs on.
#include "scenes/scene_assets.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "scenes/build_list.h"
#include "tests/support/test_platform.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {
namespace {

// One capture serves both loads: the first must log nothing and leave keys in the timeline, the
// second must log exactly one error.
TEST(DefaultUser, ComesFromTheDataRootsUsersFolder) {
  engine::World world(test_support::testPlatform());
  engine::LogCapture log(world.logger());
  loadDefaultUser(world, "portal_visit.json");
  // The text after << is evaluated only when the check fails, so lines()[0] is never read from an
  // empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  EXPECT_FALSE(world.service<xr::SimulatedHeadset>().timeline().keys().empty());

  loadDefaultUser(world, "nobody.json");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("/users/nobody.json"), std::string::npos)
      << log.lines()[0].text;
}

// The world is built without a platform, so it has no data folder; 72 steps run one second of the
// scene with an empty timeline.
TEST(DefaultUser, AWorldWithoutDataSaysSoAndThePortalSceneStillRuns) {
  engine::World world;
  engine::LogCapture log(world.logger());
  registerBuildList(world.scenes());
  world.loadSceneNow(world.scenes().indexOf("portal"));
  for (int i = 0; i < 72; ++i) world.step(1.0f / 72.0f);
  EXPECT_TRUE(
      log.contains("No data folder is set, so the scene's default user (users/portal_visit.json) "
                   "is not loaded"));
  EXPECT_TRUE(world.service<xr::SimulatedHeadset>().timeline().keys().empty());
}

}  // namespace
}  // namespace scenes
