// Both scenarios of the hand-distance exercise with their default users: the brightness of each
// hand and the sound's volume, or the sphere's size, printed once a second.
#include "scenes/hands_scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/scenes/scene_run.h"

namespace scenes_test {
namespace {

// The lines once a second, from the first frame to the end.
void expectEverySecond(const SceneRun& run, std::string_view prefix, int count) {
  const auto lines = run.findAll(prefix);
  ASSERT_EQ(static_cast<int>(lines.size()), count);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NEAR(lines[i]->time - lines[i - 1]->time, 1, kFrameSlack);
  }
}

// The line printed at about `t`.
const ArcLine* lineAt(const SceneRun& run, std::string_view prefix, double t) {
  for (const ArcLine* l : run.findAll(prefix)) {
    if (std::abs(l->time - t) < 0.5) return l;
  }
  ADD_FAILURE() << "no line '" << prefix << "' near " << t << " s";
  return nullptr;
}

TEST(HandsScene, EachHandBrightensTowardTheEyesAndTheSoundFollows) {
  const SceneRun run("hands");
  EXPECT_NE(run.find("hand-distance exercise, scenario 0"), nullptr);
  expectEverySecond(run, "brightness:", 24);
  // Hands by the sides: 0.78 m from the eyes.
  const ArcLine* rest = lineAt(run, "brightness:", 0);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->text, "brightness: left hand 0.03, right hand 0.03; sound volume 0.08");
  // Held before the eyes, 0.24 m away: 1 - 1.25 x 0.24 = 0.69, volume 0.69 + 0.05.
  const ArcLine* close = lineAt(run, "brightness:", 11);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text, "brightness: left hand 0.69, right hand 0.69; sound volume 0.74");
  // The left hand near, the right at arm's length.
  const ArcLine* apart = lineAt(run, "brightness:", 21);
  ASSERT_NE(apart, nullptr);
  EXPECT_EQ(apart->text.rfind("brightness: left hand 0.65, right hand 0.02", 0), 0u);
  EXPECT_NEAR(run.endTime(), 24, kFrameSlack);
}

TEST(HandsScene, TheSphereBetweenTheHandsGrowsWithTheirDistance) {
  const SceneRun run("hands-sphere");
  EXPECT_NE(run.find("hand-distance exercise, scenario 1"), nullptr);
  expectEverySecond(run, "sphere ", 24);
  // Shoulder width, 0.6 m apart, with the coefficient 0.7.
  const ArcLine* wide = lineAt(run, "sphere ", 9);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->text, "sphere 0.42 m across, hands 0.60 m apart");
  const ArcLine* near = lineAt(run, "sphere ", 14);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->text, "sphere 0.14 m across, hands 0.20 m apart");
}

}  // namespace
}  // namespace scenes_test
