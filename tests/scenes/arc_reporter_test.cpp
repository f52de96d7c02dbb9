// What every exercise scene's reporter writes besides its arc: a per-frame CSV trace of the
// scene's values when the run asks for one, and a closing line when the run is finished.
#include "scenes/arc_reporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/scenes/scene_run.h"
#include "tests/support/temp_folder.h"

namespace scenes_test {
namespace {

TEST(ArcReporter, EachExerciseSceneTracesItsValuesFrameByFrame) {
  struct Case {
    const char* scene;
    const char* firstColumns;  // after "time,"
  };
  const Case cases[] = {
      {"breathing", "breath_time,counter,breathe"},
      {"hands", "left_brightness"},
      {"hands-sphere", "hand_distance,sphere_scale"},
      {"sphere", "d,phase,step"},
      {"menu", "gaze_target"},
      {"flight", "ready,zone"},
      {"tunnel", "camera_z,speed,step"},
  };
  test_support::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const std::string path = (folder / (std::string(c.scene) + ".csv")).string();
    long frames = 0;
    {
      const SceneRun run(c.scene, path, 2);
      frames = run.frames();
      ASSERT_FALSE(run.lines().empty());
      EXPECT_EQ(run.lines().back().text.rfind("final:", 0), 0u) << run.lines().back().text;
    }
    std::ifstream in(path);
    std::string header, row;
    ASSERT_TRUE(std::getline(in, header));
    EXPECT_EQ(header.rfind(std::string("time,") + c.firstColumns, 0), 0u) << header;
    const auto columns = std::count(header.begin(), header.end(), ',');
    long rows = 0;
    while (std::getline(in, row)) {
      ++rows;
      EXPECT_EQ(std::count(row.begin(), row.end(), ','), columns) << row;
    }
    EXPECT_EQ(rows, frames);
  }
}

}  // namespace
}  // namespace scenes_test
