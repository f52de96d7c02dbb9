// What the hand-distance exercise shows: hands before the eyes in the grey of their brightness,
// and the sphere between the hands held apart.
#include <gtest/gtest.h>

#include "tests/scenes/gl_checks.h"
#include "tests/scenes/scene_gl_run.h"

namespace scenes_test {
namespace {

TEST(HandsSceneGl, HandsCloseToTheEyesShowTheirBrightness) {
  GlSceneRun run("hands");
  const engine::Image image = run.eyeAt(11);
  const engine::Color32 palm = topDown(image, 42, 57);
  EXPECT_TRUE(grey(palm) && brightness(palm) > 110) << describe(palm);
  EXPECT_TRUE(bluish(topDown(image, 75, 15))) << describe(topDown(image, 75, 15));
}

TEST(HandsSceneGl, TheSphereSitsBetweenTheHands) {
  GlSceneRun run("hands-sphere");
  const engine::Image image = run.eyeAt(9);
  const engine::Color32 centre = topDown(image, 72, 75);
  EXPECT_TRUE(bluish(centre) && brightness(centre) > 150) << describe(centre);
  EXPECT_TRUE(skin(topDown(image, 8, 68))) << describe(topDown(image, 8, 68));
}

}  // namespace
}  // namespace scenes_test
