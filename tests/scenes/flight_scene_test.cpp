// The zone-limited flight with its default user: the narration on its times (speed-up 10), the
// flight starting at 31 s, and the rig flown out through the zones and back.
#include "scenes/flight_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenes/scene_run.h"

namespace scenes_test {
namespace {

class FlightRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new SceneRun("flight"); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static SceneRun* run_;
};
SceneRun* FlightRun::run_ = nullptr;

// Each wait of the narration may end a frame late.
constexpr double kWaits = 4 * kFrameSlack;

TEST_F(FlightRun, TheNarrationStartsTheFlight) {
  EXPECT_NEAR(run_->at("narration 'first' plays, once").time, 7, kWaits);
  EXPECT_NEAR(run_->at("narration 'gul' plays, once").time, 28, kWaits);
  EXPECT_NEAR(run_->at("flight starts").time, 31, kWaits);
  EXPECT_NEAR(run_->at("narration 'second' plays, looping").time, 32, kWaits);
  EXPECT_NEAR(run_->at("the body tracking's mirrored body is switched off").time, 32, kWaits);
}

TEST_F(FlightRun, TheRigLeavesBothZonesAndComesBack) {
  std::vector<std::string> zones;
  for (const ArcLine* l : run_->findAll("zone ")) zones.push_back(l->text.substr(5, 8));
  EXPECT_EQ(zones, (std::vector<std::string>{"wall: fo", "outside:", "wall: fo", "inside: "}));
  // Inside and on the wall the speed is capped at 1 m/s, outside at 4 m/s.
  for (const ArcLine* l : run_->findAll("rig at")) {
    const double speed = std::stod(l->text.substr(l->text.rfind(", ") + 2));
    EXPECT_LE(speed, 4.005) << l->text;
  }
  const ArcLine& wall = run_->at("zone wall");
  EXPECT_NE(wall.text.find("1.00 m/s"), std::string::npos) << wall.text;
  bool flewFast = false;
  for (const ArcLine* l : run_->findAll("rig at")) {
    flewFast = flewFast || l->text.find("4.00 m/s") != std::string::npos;
  }
  EXPECT_TRUE(flewFast);
  EXPECT_NE(run_->at("final:").text.find("inside"), std::string::npos);
}

}  // namespace
}  // namespace scenes_test
