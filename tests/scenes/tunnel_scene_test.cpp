// The tunnel of light with its default user: the sequence's steps on their waits and ramps, the
// camera's z along the tunnel, the arrival past z = 2510 and the figure's fade; the scene ends
// its run with the sequence.
#include "scenes/tunnel_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/scenes/scene_run.h"

namespace scenes_test {
namespace {

class TunnelRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new SceneRun("tunnel"); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static double step(int n) { return run_->at("step " + std::to_string(n) + ":").time; }
  static SceneRun* run_;
};
SceneRun* TunnelRun::run_ = nullptr;

// A ramp ends on the frame after t reaches 1.
constexpr double kRamp = 2 * kFrameSlack;

TEST_F(TunnelRun, TheTunnelBuildsUpBeforeTheFlight) {
  // The scene's waits: 3 s before the start, a lens of 3 s.
  EXPECT_NEAR(step(1), 0, kFrameSlack);
  EXPECT_NEAR(step(2), 3 + 1.0 / 72, kFrameSlack);
  EXPECT_NEAR(step(3), step(2), 1e-9);
  EXPECT_NEAR(step(4) - step(3), 1, kRamp);
  EXPECT_NEAR(step(5) - step(4), 1, kRamp);
  EXPECT_NEAR(step(6) - step(5), 3, kRamp);
  EXPECT_NEAR(step(7), step(6), 1e-9);
}

TEST_F(TunnelRun, TheCameraFliesTheTunnelAndArrivesPastItsEnd) {
  const auto zs = run_->findAll("camera at z = ");
  ASSERT_GE(zs.size(), 10u);
  double last = -1e9;
  for (const ArcLine* l : zs) {
    const double z = std::strtod(l->text.c_str() + 14, nullptr);
    EXPECT_GT(z, last);
    last = z;
  }
  EXPECT_GT(run_->at("camera past z = 20").time, step(6));
  const ArcLine& arrived = run_->at("arrived past z = 2510 at z = ");
  const double z = std::strtod(arrived.text.c_str() + 29, nullptr);
  EXPECT_GT(z, 2510);
  EXPECT_LT(z, 2511);  // a frame's flight at 40 m/s
  EXPECT_NEAR(step(8), arrived.time, 1e-9);
  EXPECT_LT(run_->at("camera past z = 1510").time, arrived.time);
}

TEST_F(TunnelRun, TheMeadowAndTheFigureFollowTheArrivalOnTheirTimes) {
  const double arrival = step(8);
  // White 3 s, reveal 5 s, wait 4 s, the figure 15 s, sparks 3 s, wait 3 s, 25 s, 10 s.
  EXPECT_NEAR(step(9) - arrival, 3, kFrameSlack);
  EXPECT_NEAR(step(10) - step(9), 5, kRamp);
  EXPECT_NEAR(step(11) - step(10), 4, kFrameSlack);
  EXPECT_NEAR(step(12) - step(11), 15, kRamp);
  EXPECT_NEAR(step(13) - step(12), 3 + 3, kRamp + kFrameSlack);
  EXPECT_NEAR(step(14) - step(13), 25, kRamp);
  const double end = run_->at("the sequence ends").time;
  EXPECT_NEAR(end - step(14), 10, kRamp);
  // The figure's alpha is 0.92 t over its 15 s; the ramp's first step is in the frame it starts.
  const struct {
    const char* line;
    double at;
  } fades[] = {{"the figure at 25%", 0.25},
               {"the figure at 50%", 0.5},
               {"the figure at 75%", 0.75},
               {"the figure at 90%", 0.9}};
  for (const auto& f : fades) {
    EXPECT_NEAR(run_->at(f.line).time - step(11), f.at / 0.92 * 15 - 1.0 / 72, kFrameSlack)
        << f.line;
  }
  EXPECT_TRUE(run_->ended());
  EXPECT_NEAR(run_->endTime(), end, kFrameSlack);
}

}  // namespace
}  // namespace scenes_test
