// The breathing scene with its default user: the breaths on their 16 s, 10 s and 16 s rhythm,
// palming begun and broken, and six seconds of palming loading the first scene, which ends the
// run.
#include "scenes/breathing_scene.h"

#include <gtest/gtest.h>

#include "tests/scenes/scene_run.h"

namespace scenes_test {
namespace {

class BreathingRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new SceneRun("breathing"); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static SceneRun* run_;
};
SceneRun* BreathingRun::run_ = nullptr;

TEST_F(BreathingRun, BreathsStartOnTheirRhythm) {
  const auto in = run_->findAll("in-breath starts");
  const auto out = run_->findAll("out-breath starts");
  ASSERT_GE(in.size(), 2u);
  ASSERT_GE(out.size(), 2u);
  // 16 s of silence, then in-breaths of 10 s and out-breaths of 16 s.
  EXPECT_NEAR(in[0]->time, 16, kFrameSlack);
  EXPECT_NEAR(out[0]->time, 26, kFrameSlack);
  EXPECT_NEAR(in[1]->time, 42, kFrameSlack);
  EXPECT_NEAR(out[1]->time, 52, kFrameSlack);
  EXPECT_NE(in[0]->text.find("cue 'cold' shown"), std::string::npos);
  EXPECT_NE(out[0]->text.find("cue 'heat' shown"), std::string::npos);
}

TEST_F(BreathingRun, CuesGoFiveSecondsIntoTheInBreathAndTwelvePointEightIntoTheOut) {
  EXPECT_NEAR(run_->at("cue 'cold' hidden").time, 16 + 5, kFrameSlack);
  EXPECT_NEAR(run_->at("cue 'heat' hidden").time, 26 + 12.8, kFrameSlack);
}

TEST_F(BreathingRun, PalmingBreaksOnceAndThenLoadsTheFirstSceneAfterSixSeconds) {
  const auto starts = run_->findAll("palming starts");
  ASSERT_EQ(starts.size(), 2u);
  for (const ArcLine* s : starts) EXPECT_NE(s->text.find("its sound plays"), std::string::npos);
  const ArcLine& broken = run_->at("palming broken after");
  EXPECT_GT(broken.time, starts[0]->time + 2.5);
  EXPECT_LT(broken.time, starts[1]->time);
  EXPECT_NEAR(run_->at("hands faded in").time, starts[1]->time + 5, kFrameSlack);

  const ArcLine* found = nullptr;
  for (const ArcLine& l : run_->lines()) {
    if (l.text.find("of palming: scene load requested, build index 0 ('portal')") !=
        std::string::npos) {
      found = &l;
    }
  }
  ASSERT_NE(found, nullptr);
  const ArcLine& request = *found;
  // The first frame past six seconds asks for the load.
  EXPECT_NEAR(request.time, starts[1]->time + 6, kFrameSlack);
  EXPECT_NEAR(run_->at("scene 'portal' (build index 0) is loaded").time, request.time, 1e-9);
}

TEST_F(BreathingRun, TheRunEndsWithTheLoad) {
  EXPECT_TRUE(run_->ended());
  EXPECT_EQ(run_->world().scenes().activeSceneIndex(), 0);
  EXPECT_NEAR(run_->endTime(), run_->at("scene 'portal'").time, kFrameSlack);
}

}  // namespace
}  // namespace scenes_test
