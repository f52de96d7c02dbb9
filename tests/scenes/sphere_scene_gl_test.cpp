// What the energy sphere shows: the glowing sphere between the two palms, the yellow line of the
// palm rays through it, and the panel beside them.
#include <gtest/gtest.h>

#include "tests/scenes/gl_checks.h"
#include "tests/scenes/scene_gl_run.h"

namespace scenes_test {
namespace {

TEST(SphereSceneGl, TheSphereGlowsBetweenThePalms) {
  GlSceneRun run("sphere");
  const engine::Image image = run.eyeAt(21);  // squeezing after five steps
  const engine::Color32 sphere = topDown(image, 64, 76);
  EXPECT_TRUE(bluish(sphere) && brightness(sphere) > 150) << describe(sphere);
  EXPECT_TRUE(skin(topDown(image, 42, 87))) << describe(topDown(image, 42, 87));  // left palm
  EXPECT_TRUE(skin(topDown(image, 98, 87))) << describe(topDown(image, 98, 87));  // right palm
  // The panel's dark back beside the hands.
  EXPECT_LT(brightness(topDown(image, 118, 66)), 60) << describe(topDown(image, 118, 66));
}

}  // namespace
}  // namespace scenes_test
