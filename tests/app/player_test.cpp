#include "app/player.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "scenes/build_list.h"
#include "tests/support/test_platform.h"

namespace app {
namespace {

struct PlayerTest : ::testing::Test {
  engine::World world{test_support::testPlatform()};
  Player player{world};
  PlayerTest() { scenes::registerBuildList(world.scenes()); }
};

TEST_F(PlayerTest, RunsTheNamedSceneForFramesOrSeconds) {
  Options o;
  o.scene = "empty";
  o.frames = 144;
  std::string error;
  ASSERT_TRUE(player.selectScene(o, error)) << error;
  ASSERT_TRUE(player.start(o, nullptr, error)) << error;
  RunSummary s = player.run(o);
  EXPECT_EQ(s.frames, 144);
  EXPECT_NEAR(s.gameSeconds, 2.0, 1e-4);
  EXPECT_NE(world.findWithTag("MainCamera"), nullptr);
}

TEST_F(PlayerTest, SecondsAtAFrameRate) {
  Options o;
  o.seconds = 1.5;
  o.fps = 60;
  std::string error;
  o.scene = "empty";
  ASSERT_TRUE(player.selectScene(o, error));
  ASSERT_TRUE(player.start(o, nullptr, error));
  EXPECT_EQ(player.run(o).frames, 90);
}

TEST_F(PlayerTest, SceneByIndexAndUnknownScene) {
  Options o;
  std::string error;
  o.scene = "0";
  EXPECT_TRUE(player.selectScene(o, error));
  o.scene = "nowhere";
  EXPECT_FALSE(player.selectScene(o, error));
  EXPECT_EQ(error.rfind("no scene 'nowhere' in the build list (0 portal, 1 empty", 0), 0u) << error;
}

}  // namespace
}  // namespace app
