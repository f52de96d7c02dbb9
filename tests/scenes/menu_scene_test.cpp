// The menu with its default user: a first button looked at for two seconds and left, then the
// breathing button dwelt on: committed at 3 s, clicked at 4.5 s and loaded a second later, which
// ends the run.
#include "scenes/menu_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "scenes/build_list.h"
#include "tests/scenes/scene_run.h"

namespace scenes_test {
namespace {

int breathingIndex() {
  const auto& list = scenes::buildList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (std::string(list[i].name) == "breathing") return static_cast<int>(i);
  }
  return -1;
}

TEST(MenuScene, ADwellCommitsAtThreeSecondsAndLoadsAfterTheClick) {
  const SceneRun run("menu");
  // Two seconds on 'hands' and away: no commit.
  const ArcLine& first = run.at("gaze enters 'hands'");
  const ArcLine& left = run.at("gaze leaves 'hands'");
  EXPECT_LT(left.time - first.time, 3);
  EXPECT_EQ(run.find("'hands' committed"), nullptr);

  const double entered = run.at("gaze enters 'breathing'").time;
  EXPECT_NEAR(run.at("'breathing' committed after 3.0").time - entered, 3, kFrameSlack);
  // The gaze leaves after the commit; the count goes on.
  EXPECT_GT(run.at("gaze leaves 'breathing'").time - entered, 3);
  EXPECT_NEAR(run.at("'breathing' clicked at 4.5 s").time - entered, 4.5, kFrameSlack);
  const std::string index = std::to_string(breathingIndex());
  EXPECT_NEAR(
      run.at("scene load requested: build index " + index + " ('breathing')").time - entered, 5.5,
      2 * kFrameSlack);
  EXPECT_NEAR(run.at("scene 'breathing' (build index " + index + ") is loaded").time - entered, 5.5,
              2 * kFrameSlack);
  EXPECT_TRUE(run.ended());
}

}  // namespace
}  // namespace scenes_test
