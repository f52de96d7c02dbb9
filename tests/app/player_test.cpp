#include "app/player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/world.h"
#include "scenes/build_list.h"
#include "tests/support/test_platform.h"

namespace app {
namespace {

// A world with the build list, and a player on it.
struct WorldWithPlayer {
  engine::World world{test_support::testPlatform()};
  Player player{world};
  WorldWithPlayer() { scenes::registerBuildList(world.scenes()); }
};

struct PlayerTest : ::testing::Test, WorldWithPlayer {};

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

// A trace that cannot be written fails the start with a message the player prints, whatever the
// scene does with the engine log (the portal scene turns it off).
TEST_F(PlayerTest, ATraceThatCannotBeWrittenFailsTheStartInEveryScene) {
  for (int i = 0; i < world.scenes().sceneCount(); ++i) {
    WorldWithPlayer fresh;
    engine::World& w = fresh.world;
    Player& p = fresh.player;
    Options o;
    o.scene = std::to_string(i);
    o.frames = 2;
    for (const std::string& path : {std::string("/nonexistent/trace.csv"), testing::TempDir()}) {
      o.trace = path;
      std::string error;
      ASSERT_TRUE(p.selectScene(o, error)) << error;
      EXPECT_FALSE(p.start(o, nullptr, error)) << w.scenes().sceneName(i);
      EXPECT_EQ(error.rfind("cannot write the trace file '" + path + "' (", 0), 0u) << error;
    }
  }
}

// Every scene of the build list writes a per-frame CSV when asked to: a header, then one row per
// frame starting with the game time.
TEST_F(PlayerTest, EverySceneWritesItsTrace) {
  const std::filesystem::path file =
      std::filesystem::path(testing::TempDir()) / "player_test_trace.csv";
  const std::map<std::string, std::string> headers = {
      {"portal",
       "time,energy_volume,portal_opened,ready_to_close,surface_scale,rendering_distance,"
       "creature_phase,creature_x,creature_y,creature_z"},
      {"empty", "time,frame"},
      {"chakra", "time,chakra,progress,filling,words_heard,words_accepted,chakras_filled"},
  };
  for (int i = 0; i < world.scenes().sceneCount(); ++i) {
    const std::string name = world.scenes().sceneName(i);
    {
      WorldWithPlayer fresh;
      Player& p = fresh.player;
      Options o;
      o.scene = name;
      o.frames = 3;
      o.trace = file.string();
      std::string error;
      ASSERT_TRUE(p.selectScene(o, error)) << error;
      ASSERT_TRUE(p.start(o, nullptr, error)) << error;
      p.run(o);
      EXPECT_TRUE(p.finishTrace(error)) << error;
    }
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << name;
    if (headers.contains(name)) {
      EXPECT_EQ(lines[0], headers.at(name));
    } else {
      EXPECT_EQ(lines[0].rfind("time,", 0), 0u) << name << ": " << lines[0];
    }
    EXPECT_EQ(lines[1].rfind("0.0139,", 0), 0u) << name << ": " << lines[1];
    EXPECT_EQ(lines[3].rfind("0.0417,", 0), 0u) << name << ": " << lines[3];
  }
  std::filesystem::remove(file);
}

// A full disk is noticed in every scene: its rows go through the one stream the player opened.
TEST_F(PlayerTest, ATraceCutShortIsAnErrorInEveryScene) {
  for (int i = 0; i < world.scenes().sceneCount(); ++i) {
    WorldWithPlayer fresh;
    engine::World& w = fresh.world;
    Player& p = fresh.player;
    Options o;
    o.scene = std::to_string(i);
    o.frames = 2;
    o.trace = "/dev/full";
    std::string error;
    ASSERT_TRUE(p.selectScene(o, error)) << error;
    ASSERT_TRUE(p.start(o, nullptr, error)) << error;
    p.run(o);
    EXPECT_FALSE(p.finishTrace(error)) << w.scenes().sceneName(i);
    EXPECT_EQ(error, "could not write all of the trace file '/dev/full'");
  }
}

}  // namespace
}  // namespace app
