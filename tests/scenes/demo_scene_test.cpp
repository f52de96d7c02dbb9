// The desktop portal demo run headless with its default input script: the blue portal shot onto
// the chamber's far wall, a jump, the red portal on the hall's west wall, the walk into the red
// portal and out of the blue one, at the script's times; and the per-frame trace.
#include "scenes/demo_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "scenes/build_list.h"
#include "scenes/demo_reporter.h"
#include "scenes/run_report.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"

namespace scenes {
namespace {

constexpr double kOneFrame = 1.0 / 72.0;
using Line = ArcReporter::Line;

class DemoRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test_support::TempFolder("demo-scene");
    test_support::QuietWorld world(test_support::testPlatform());
    auto& run = world.service<RunReport>();
    std::string error;
    EXPECT_TRUE(run.openTrace((*folder_ / "demo.csv").string(), error)) << error;
    registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf("demo"));
    const double limit = run.naturalSeconds;
    test_support::stepUntil(
        world, [&] { return run.runEnded(); }, static_cast<int>(limit * 72));
    ended_ = run.runEnded();
    endedAt_ = world.time().timeAsDouble();
    std::vector<DemoReporter*> reporters;
    world.findObjectsOfType(reporters);
    ASSERT_EQ(reporters.size(), 1u);
    lines_ = new std::vector<Line>(reporters[0]->lines());
    teleports_ = reporters[0]->teleports();
  }  // the world goes, and the trace with it
  static void TearDownTestSuite() {
    delete lines_;
    delete folder_;
  }

  static const Line& line(const std::string& prefix) {
    for (const Line& l : *lines_) {
      if (l.text.rfind(prefix, 0) == 0) return l;
    }
    ADD_FAILURE() << "no line starting with '" << prefix << "'";
    static const Line none{-1, ""};
    return none;
  }
  static int count(const std::string& prefix) {
    int n = 0;
    for (const Line& l : *lines_) n += l.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  static test_support::TempFolder* folder_;
  static std::vector<Line>* lines_;
  static bool ended_;
  static double endedAt_;
  static int teleports_;
};
test_support::TempFolder* DemoRun::folder_ = nullptr;
std::vector<Line>* DemoRun::lines_ = nullptr;
bool DemoRun::ended_ = false;
double DemoRun::endedAt_ = 0;
int DemoRun::teleports_ = 0;

TEST_F(DemoRun, TheGunPlacesBluePortalThroughTheDoorwaysAndRedOnTheHallsWall) {
  const Line& blue = line("blue portal placed at ");
  EXPECT_NEAR(blue.time, 0.5, kOneFrame + 1e-6);
  EXPECT_EQ(blue.text,
            "blue portal placed at (0.00, 1.68, 19.30) in the chamber, facing (0.00, 0.00, -1.00)");
  const Line& red = line("red portal placed at ");
  EXPECT_NEAR(red.time, 3.0, kOneFrame + 1e-6);
  EXPECT_EQ(red.text,
            "red portal placed at (-3.30, 1.68, -2.00) in the hall, facing (1.00, 0.00, 0.00)");
  EXPECT_EQ(count("blue portal placed"), 1);
  EXPECT_EQ(count("red portal placed"), 1);
}

TEST_F(DemoRun, TheJumpLastsWhatGravityAllows) {
  const Line& jump = line("player jumps at ");
  EXPECT_NEAR(jump.time, 1.0, kOneFrame + 1e-6);
  // Up at 8 m/s against 20 m/s^2: down again 0.8 s later.
  EXPECT_NEAR(line("player lands at ").time - jump.time, 0.8, 2 * kOneFrame);
  EXPECT_EQ(count("player jumps"), 1);
}

TEST_F(DemoRun, WalkingIntoTheRedPortalComesOutOfTheBlueOneOnce) {
  ASSERT_EQ(teleports_, 1);
  const Line& teleport = line("player teleported through the red portal from ");
  // Walking from x = 0 from 3.6 s on, the player crosses the red portal's plane at x = -3.3.
  EXPECT_GT(teleport.time, 4.0);
  EXPECT_LT(teleport.time, 4.6);
  EXPECT_NE(teleport.text.find(" in the hall to (0.00, 1.08, 19."), std::string::npos)
      << teleport.text;
  EXPECT_NE(teleport.text.find("in the chamber, now facing (0.00, 0.00, -1.00)"), std::string::npos)
      << teleport.text;
  // The run ends with the script, once the teleport is a second and a half old.
  EXPECT_TRUE(ended_);
  EXPECT_NEAR(endedAt_, 6.5, kOneFrame + 1e-6);
}

TEST_F(DemoRun, TheTraceHasARowPerFrame) {
  std::ifstream trace(*folder_ / "demo.csv");
  ASSERT_TRUE(trace);
  std::string header;
  std::getline(trace, header);
  EXPECT_EQ(header.rfind("time,player_x,player_y,player_z,yaw,pitch,grounded", 0), 0u);
  int rows = 0;
  std::string row;
  while (std::getline(trace, row)) ++rows;
  EXPECT_NEAR(rows, endedAt_ * 72, 1.5);
}

}  // namespace
}  // namespace scenes
