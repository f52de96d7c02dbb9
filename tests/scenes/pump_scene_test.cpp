// The hand-pump scene run headless with its default user: the orb spawned under the head on the
// first raise, the phases of two strokes at the timeline's times, the first filling the volume and
// the second adding nothing, and the gaze switching the automatic mode on and off.
#include "scenes/pump_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "portal_experience/shield.h"
#include "scenes/build_list.h"
#include "scenes/pump_reporter.h"
#include "scenes/run_report.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_platform.h"

namespace scenes {
namespace {

constexpr double kOneFrame = 1.0 / 72.0;
using Line = ArcReporter::Line;

class PumpRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::QuietWorld world(test_support::testPlatform());
    auto& run = world.service<RunReport>();
    registerBuildList(world.scenes());
    world.loadSceneNow(world.scenes().indexOf("pump"));
    test_support::stepUntil(
        world, [&] { return run.runEnded(); }, static_cast<int>(run.naturalSeconds * 72));
    ended_ = run.runEnded();
    endedAt_ = world.time().timeAsDouble();
    std::vector<PumpReporter*> reporters;
    world.findObjectsOfType(reporters);
    ASSERT_EQ(reporters.size(), 1u);
    lines_ = new std::vector<Line>(reporters[0]->lines());
    const Shield& shield = *world.find("Shield")->getComponent<Shield>();
    finalVolume_ = shield.volume;
    pumps_ = shield.number;
  }
  static void TearDownTestSuite() { delete lines_; }

  static std::vector<const Line*> all(const std::string& prefix) {
    std::vector<const Line*> out;
    for (const Line& l : *lines_) {
      if (l.text.rfind(prefix, 0) == 0) out.push_back(&l);
    }
    return out;
  }
  static const Line& line(const std::string& prefix) {
    const auto found = all(prefix);
    if (found.empty()) {
      ADD_FAILURE() << "no line starting with '" << prefix << "'";
      static const Line none{-1, ""};
      return none;
    }
    return *found.front();
  }
  // The volume a line ends with ("... volume 0.592").
  static double volumeOf(const Line& l) {
    const std::size_t at = l.text.rfind("volume ");
    return at == std::string::npos ? -1 : std::stod(l.text.substr(at + 7));
  }

  static std::vector<Line>* lines_;
  static bool ended_;
  static double endedAt_;
  static float finalVolume_;
  static int pumps_;
};
std::vector<Line>* PumpRun::lines_ = nullptr;
bool PumpRun::ended_ = false;
double PumpRun::endedAt_ = 0;
float PumpRun::finalVolume_ = 0;
int PumpRun::pumps_ = 0;

TEST_F(PumpRun, TheFirstRaiseSpawnsTheOrbUnderTheHead) {
  // The hands rise from 0.4 m below the head (0.6 s) to 0.35 m above it (1.2 s): 0.15 m above
  // it at 1.04 s.
  const Line& spawn = line("orb spawned at ");
  EXPECT_NEAR(spawn.time, 1.04, kOneFrame + 1e-6);
  EXPECT_NE(spawn.text.find("scale 0.80"), std::string::npos) << spawn.text;
  const Line& placed = line("orb in place at ");
  EXPECT_EQ(placed.text, "orb in place at (0.00, 0.85, 0.00)");
  EXPECT_NEAR(placed.time - spawn.time, kOneFrame, 1e-6);
  EXPECT_EQ(all("orb spawned").size(), 1u);
}

TEST_F(PumpRun, TwoStrokesRunThroughThePhasesOnTheTimelinesTimes) {
  const auto tops = all("phase top");
  const auto sides = all("phase side");
  const auto bottoms = all("phase bottom");
  ASSERT_EQ(tops.size(), 2u);
  ASSERT_EQ(sides.size(), 2u);
  ASSERT_EQ(bottoms.size(), 2u);
  // Lowered from 0.35 m above the head (1.6 s) to 0.6 m below (3.6 s): level with the head at
  // 2.34 s, 0.45 m below at 3.28 s; the second stroke the same 3.4 s later (and up at 4.47 s).
  const struct {
    const Line* line;
    double at;
  } times[] = {{tops[0], 1.04},  {sides[0], 2.34},  {bottoms[0], 3.28},
               {tops[1], 4.474}, {sides[1], 5.737}, {bottoms[1], 6.684}};
  for (const auto& t : times) {
    EXPECT_NEAR(t.line->time, t.at, kOneFrame + 1e-3) << t.line->text;
  }
  EXPECT_NEAR(line("pump 1 complete").time, bottoms[0]->time + kOneFrame, 1e-6);
  EXPECT_NEAR(line("pump 2 complete").time, bottoms[1]->time + kOneFrame, 1e-6);
  EXPECT_EQ(pumps_, 2);
}

TEST_F(PumpRun, TheFirstStrokeFillsTheOrbAndTheSecondAddsNothing) {
  // From where the stroke began (0.15 m above the head) to 0.45 m below it, less the frames
  // that cross the head and the -0.45 m line.
  const double first = volumeOf(line("pump 1 complete"));
  EXPECT_GT(first, 0.58);
  EXPECT_LT(first, 0.6);
  EXPECT_DOUBLE_EQ(volumeOf(line("pump 2 complete")), first);
  EXPECT_NEAR(finalVolume_, first, 5e-4);
  // The volume climbs between the lines that report it, only during the first stroke.
  double last = 0;
  for (const Line* l : all("volume ")) {
    EXPECT_GE(volumeOf(*l), last) << l->text;
    EXPECT_LT(l->time, line("pump 1 complete").time + 0.5) << l->text;
    last = volumeOf(*l);
  }
}

TEST_F(PumpRun, LookingAtTheTargetSwitchesAutomaticPumpingOnAndOff) {
  // The head turns onto the target from 9.4 s to 10 s, holds until 12 s and turns away by 12.5.
  const Line& on = line("gaze on the target");
  const Line& off = line("gaze off the target");
  EXPECT_GT(on.time, 9.8);
  EXPECT_LE(on.time, 10.0 + kOneFrame);
  EXPECT_GE(off.time, 12.0);
  EXPECT_LT(off.time, 12.2);
  EXPECT_EQ(all("gaze on").size(), 1u);
  EXPECT_TRUE(ended_);
  EXPECT_NEAR(endedAt_, 13.5, kOneFrame + 1e-6);
}

}  // namespace
}  // namespace scenes
