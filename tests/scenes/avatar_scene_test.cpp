// The avatar scene run headless with its default user: the arc it prints (the hands closing and
// opening on the timeline's keys, the walking parameters once a second, the IK feet stepping
// only while the body moves away from them, one at a time, the step sound with the walk) and
// its natural end; its per-frame trace.
#include "scenes/avatar_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "scenes/avatar_reporter.h"
#include "scenes/build_list.h"
#include "scenes/run_report.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_platform.h"

namespace scenes {
namespace {

constexpr double kOneFrame = 1.0 / 72.0;
using Line = AvatarReporter::Line;

class AvatarRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test_support::TempFolder("avatar-scene");
    world_ = new test_support::QuietWorld(test_support::testPlatform());
    registerBuildList(world_->scenes());
    auto& run = world_->service<RunReport>();
    run.out = &printed_;
    std::string error;
    EXPECT_TRUE(run.openTrace((*folder_ / "avatar.csv").string(), error)) << error;
    world_->loadSceneNow(world_->scenes().indexOf("avatar"));
    test_support::stepUntil(
        *world_, [] { return world_->service<RunReport>().runEnded(); }, 40 * 72);
    reporter_ = world_->find("AvatarReporter")->getComponent<AvatarReporter>();
  }
  static void TearDownTestSuite() {
    delete world_;
    delete folder_;
    world_ = nullptr;
    folder_ = nullptr;
  }

  static std::vector<const Line*> lines(const std::string& prefix) {
    return reporter_->findAll(prefix);
  }
  static double at(const std::string& prefix) {
    const auto found = lines(prefix);
    EXPECT_FALSE(found.empty()) << "no line " << prefix;
    return found.empty() ? -1 : found.front()->time;
  }

  static test_support::TempFolder* folder_;
  static engine::World* world_;
  static AvatarReporter* reporter_;
  static std::ostringstream printed_;
};
test_support::TempFolder* AvatarRun::folder_ = nullptr;
engine::World* AvatarRun::world_ = nullptr;
AvatarReporter* AvatarRun::reporter_ = nullptr;
std::ostringstream AvatarRun::printed_;

TEST_F(AvatarRun, EndsALittleAfterTheUsersTimeline) {
  EXPECT_TRUE(world_->service<RunReport>().runEnded());
  // The timeline lasts 21 s; the run lingers 1.5 s.
  EXPECT_NEAR(at("walk-through over"), 22.5, kOneFrame);
  EXPECT_NEAR(world_->time().timeAsDouble(), 22.5, kOneFrame);
  EXPECT_NE(printed_.str().find("s  walk-through over: "), std::string::npos);
}

TEST_F(AvatarRun, TheIKHandsFollowThePinchesAndGripsOnTheirKeys) {
  const struct {
    const char* line;
    double t;
  } keys[] = {{"left hand pinches", 6.0},
              {"right hand grips", 6.6},
              {"left hand lets go of its pinch", 7.4},
              {"right hand opens", 7.4}};
  for (const auto& k : keys) EXPECT_NEAR(at(k.line), k.t, 1.5 * kOneFrame) << k.line;
  // Pinched and gripped again with the hands raised at the end.
  EXPECT_EQ(lines("left hand pinches").size(), 2u);
  EXPECT_NEAR(lines("right hand grips").back()->time, 19.1, 1.5 * kOneFrame);
  EXPECT_TRUE(lines("left hand grips").empty());
}

TEST_F(AvatarRun, WalkingIsReportedOnceASecondWhileTheHeadWalks) {
  const auto walking = lines("walking: ");
  ASSERT_GE(walking.size(), 22u);
  for (std::size_t i = 1; i < walking.size(); ++i) {
    EXPECT_NEAR(walking[i]->time - walking[i - 1]->time, 1.0, kOneFrame) << i;
  }
  for (const Line* w : walking) {
    const bool yes = w->text.rfind("walking: isWalking yes", 0) == 0;
    // Walking forward 8.5 to 11.5 s and back 13.5 to 16.5 s (the parameter eases in after a
    // step or two).
    const bool walks = (w->time > 8.7 && w->time < 11.4) || (w->time > 13.7 && w->time < 16.4);
    const bool still = w->time < 8.4 || (w->time > 11.7 && w->time < 13.4) || w->time > 16.7;
    if (walks) {
      EXPECT_TRUE(yes) << w->time << ": " << w->text;
    }
    if (still) {
      EXPECT_FALSE(yes) << w->time << ": " << w->text;
    }
  }
  EXPECT_NE(lines("walking: isWalking yes, x 0.00, y 0.59").size(), 0u);  // 0.67 m/s, eased
}

TEST_F(AvatarRun, FeetStepOneAtATimeOnlyOnceTheBodyMovesAway) {
  std::vector<const Line*> steps = lines("left foot steps");
  const auto right = lines("right foot steps");
  steps.insert(steps.end(), right.begin(), right.end());
  std::sort(steps.begin(), steps.end(),
            [](const Line* a, const Line* b) { return a->time < b->time; });
  ASSERT_GE(steps.size(), 16u);
  // Looking around and moving the hands, the body stays over its feet.
  EXPECT_GT(steps.front()->time, 8.5);
  // A step lasts a quarter second and the next waits for it.
  for (std::size_t i = 1; i < steps.size(); ++i) {
    EXPECT_GE(steps[i]->time - steps[i - 1]->time, 0.25 - 1.5 * kOneFrame) << steps[i]->text;
  }
  // Walking forward, each foot lands further ahead than the last.
  double lastZ[2] = {-1, -1};
  for (const Line* s : steps) {
    if (s->time > 11.5) break;
    const int foot = s->text[0] == 'l' ? 0 : 1;
    const std::size_t open = s->text.find('(');
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(s->text.c_str() + open, "(%f, %f, %f)", &x, &y, &z), 3) << s->text;
    EXPECT_NE(s->text.find("forward"), std::string::npos) << s->text;
    EXPECT_GT(z, lastZ[foot]) << s->text;
    EXPECT_NEAR(x, foot == 0 ? -0.8 : -0.6, 0.05) << s->text;  // under each side of the body
    EXPECT_NEAR(y, 0, 1e-3) << s->text;                        // on the ground
    lastZ[foot] = z;
  }
  EXPECT_GT(lastZ[0], 1.8);
}

TEST_F(AvatarRun, TheStepSoundPlaysWhileThePlayerWalks) {
  const auto starts = lines("step sound starts"), stops = lines("step sound stops");
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_NEAR(starts[0]->time, 8.5, 3 * kOneFrame);
  // The movement axes ease back to 0 in a third of a second once the walking keys are let go.
  EXPECT_NEAR(stops[0]->time, 11.5 + 1.0 / 3, 4 * kOneFrame);
  EXPECT_NEAR(starts[1]->time, 13.5, 3 * kOneFrame);
  EXPECT_NEAR(stops[1]->time, 16.5 + 1.0 / 3, 4 * kOneFrame);
}

TEST_F(AvatarRun, TheTraceHasARowPerFrame) {
  std::ifstream trace(*folder_ / "avatar.csv");
  std::string header, row;
  ASSERT_TRUE(std::getline(trace, header));
  EXPECT_EQ(header.rfind("time,head_body_x,head_body_z,head_body_yaw,is_walking,x,y,", 0), 0u);
  int rows = 0;
  while (std::getline(trace, row)) ++rows;
  EXPECT_GE(rows, static_cast<int>(22.5 * 72) - 2);
}

}  // namespace
}  // namespace scenes
