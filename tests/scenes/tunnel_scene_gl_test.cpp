// What the tunnel of light shows: golden streaks of light rushing past in the dark tunnel, and
// after the arrival the meadow under its sky with the luminous figure ahead.
#include <gtest/gtest.h>

#include "tests/scenes/gl_checks.h"
#include "tests/scenes/scene_gl_run.h"

namespace scenes_test {
namespace {

TEST(TunnelSceneGl, TheTunnelsLightThenTheMeadowAndTheFigure) {
  GlSceneRun run("tunnel");
  const engine::Image tunnel = run.eyeAt(30);  // a third of the way through
  const int all = kEye * kEye;
  EXPECT_GT(countIn(tunnel, 0, 0, kEye - 1, kEye - 1, golden), all / 50);
  EXPECT_GT(countIn(tunnel, 0, 0, kEye - 1, kEye - 1, black), all / 4);

  const engine::Image meadow = run.eyeAt(104);  // the figure faded in
  EXPECT_TRUE(white(topDown(meadow, 64, 60))) << describe(topDown(meadow, 64, 60));
  EXPECT_TRUE(grass(topDown(meadow, 64, 120))) << describe(topDown(meadow, 64, 120));
  EXPECT_TRUE(bluish(topDown(meadow, 64, 5))) << describe(topDown(meadow, 64, 5));
}

}  // namespace
}  // namespace scenes_test
