// The showcase run headless with its default user: the sky switched by the scripted pinches (Q
// and E), both at once leaving it where it was, the panel fading out in its sixteenth second,
// the rocks on their schedule, the natural end; and the utilities seen working in the scene.
#include "scenes/showcase_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/custom_render_texture.h"
#include "engine/render/particle_system.h"
#include "exercises/demo/align_to_camera.h"
#include "exercises/demo/follow.h"
#include "exercises/demo/particle_attractor_bhv.h"
#include "scenes/build_list.h"
#include "scenes/run_report.h"
#include "scenes/showcase_reporter.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_platform.h"

namespace scenes {
namespace {

constexpr double kOneFrame = 1.0 / 72.0;
using Line = ShowcaseReporter::Line;

class ShowcaseRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new test_support::QuietWorld(test_support::testPlatform());
    registerBuildList(world_->scenes());
    world_->service<RunReport>().out = &printed_;
    world_->loadSceneNow(world_->scenes().indexOf("showcase"));
    // Midway, while the user paints the floor, see the utilities at work.
    test_support::stepUntilTime(*world_, 21.0);
    companionHeight_ = world_->find("Companion")->transform().position().y;
    cloudAt_ = world_->find("RainCloud")->transform().position();
    attracted_ = world_->find("Attractor")->getComponent<ParticleAttractorBhv>()->activeParticles();
    test_support::stepUntil(
        *world_, [] { return world_->service<RunReport>().runEnded(); }, 80 * 72);
    reporter_ = world_->find("ShowcaseReporter")->getComponent<ShowcaseReporter>();
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }

  static std::vector<const Line*> lines(const std::string& prefix) {
    return reporter_->findAll(prefix);
  }

  static engine::World* world_;
  static ShowcaseReporter* reporter_;
  static std::ostringstream printed_;
  static float companionHeight_;
  static engine::Vector3 cloudAt_;
  static int attracted_;
};
engine::World* ShowcaseRun::world_ = nullptr;
ShowcaseReporter* ShowcaseRun::reporter_ = nullptr;
std::ostringstream ShowcaseRun::printed_;
float ShowcaseRun::companionHeight_ = 0;
engine::Vector3 ShowcaseRun::cloudAt_;
int ShowcaseRun::attracted_ = 0;

TEST_F(ShowcaseRun, PinchesSwitchTheSkyBothWaysAndBothAtOnceLeaveIt) {
  const auto switches = lines("skybox switched to");
  const struct {
    double pinch;  // the timeline's pinch; the key goes down the next frame
    const char* text;
  } expected[] = {{3, "skybox switched to 'Dusk Sky' (E)"},
                  {5, "skybox switched to 'Day Sky' (Q)"},
                  {7, "skybox switched to 'Night Sky' (Q)"},
                  {11, "skybox switched to 'Day Sky' (E)"}};
  ASSERT_EQ(switches.size(), 4u);
  for (std::size_t i = 0; i < switches.size(); ++i) {
    EXPECT_EQ(switches[i]->text, expected[i].text);
    EXPECT_NEAR(switches[i]->time, expected[i].pinch + kOneFrame, kOneFrame);
  }
  const auto both = lines("Q and E together");
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0]->text, "Q and E together: the skybox switched twice and stays 'Night Sky'");
  EXPECT_NEAR(both[0]->time, 9 + kOneFrame, kOneFrame);
}

TEST_F(ShowcaseRun, ThePanelFadesOutInItsSixteenthSecond) {
  const auto faded = lines("the following panel has faded out");
  ASSERT_EQ(faded.size(), 1u);
  EXPECT_NEAR(faded[0]->time, 16.0, kOneFrame);
}

TEST_F(ShowcaseRun, RocksComeOnScheduleAndTheRunEndsAfterTheSecond) {
  const auto rocks = lines("rock ");
  ASSERT_EQ(rocks.size(), 2u);
  // Throwing starts 25 s after the first frame, the first rock 13 to 17 s after that.
  EXPECT_GE(rocks[0]->time, 38 + kOneFrame - 1e-6);
  EXPECT_LE(rocks[0]->time, 42 + 2 * kOneFrame);
  EXPECT_GE(rocks[1]->time - rocks[0]->time, 13 - kOneFrame);
  EXPECT_LE(rocks[1]->time - rocks[0]->time, 17 + kOneFrame);
  for (const Line* r : rocks) {
    float x = 0, y = 0, z = 0, away = 0;
    ASSERT_EQ(std::sscanf(r->text.c_str(), "rock %*d thrown from (%f, %f, %f), %f m from the user",
                          &x, &y, &z, &away),
              4)
        << r->text;
    EXPECT_LE(engine::Vector3(x, y, z).magnitude(), 100.05f);
  }
  const auto over = lines("showcase over");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_NEAR(over[0]->time, rocks[1]->time + 2, kOneFrame);
  EXPECT_TRUE(world_->service<RunReport>().runEnded());
  EXPECT_NE(printed_.str().find("s  rock 1 thrown from ("), std::string::npos);
}

TEST_F(ShowcaseRun, TheUtilitiesWorkInTheScene) {
  // The companion follows a guide that circles at 0.7 m, but no lower than 1.5 m.
  EXPECT_NEAR(companionHeight_, 1.5f, 1e-3f);
  // The rain gathered where the head was first tracked, at eye level.
  EXPECT_NEAR(cloudAt_.y, 1.7f, 1e-3f);
  EXPECT_FALSE(world_->find("RainCloud")->getComponent<AlignToCamera>()->enabled());
  EXPECT_GT(attracted_, 10);
  // The rain texture ran four passes each frame.
  std::vector<engine::CustomRenderTexture*> rain;
  world_->findObjectsOfType(rain);
  ASSERT_EQ(rain.size(), 1u);
  EXPECT_NEAR(static_cast<double>(rain[0]->updateCount()), 4.0 * world_->time().frameCount(), 8.0);
}

}  // namespace
}  // namespace scenes
