// What the breathing scene shows: the in-breath's cold cue glowing ahead, and, six seconds into
// palming, the hands faded in over the eyes.
#include <gtest/gtest.h>

#include "tests/scenes/gl_checks.h"
#include "tests/scenes/scene_gl_run.h"

namespace scenes_test {
namespace {

TEST(BreathingSceneGl, TheCueShowsThenTheHandsCoverTheEyes) {
  GlSceneRun run("breathing");
  const engine::Image cue = run.eyeAt(18);  // 2 s into the first in-breath
  const engine::Color32 orb = topDown(cue, 66, 68);
  EXPECT_TRUE(bluish(orb) && brightness(orb) > 170) << describe(orb);
  EXPECT_TRUE(bluish(topDown(cue, 25, 37))) << describe(topDown(cue, 25, 37));  // the sky

  const engine::Image palming = run.eyeAt(61);  // 3.6 s of palming
  // The left palm fills most of the left eye's view.
  EXPECT_TRUE(skin(topDown(palming, 25, 37))) << describe(topDown(palming, 25, 37));
  EXPECT_GT(countIn(palming, 0, 0, kEye - 1, kEye - 1, skin), kEye * kEye / 2);
}

}  // namespace
}  // namespace scenes_test
