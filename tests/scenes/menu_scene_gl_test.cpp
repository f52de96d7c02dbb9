// What the menu shows: the button the gaze is on grown toward the user with its halo lit, its
// neighbours as they were.
#include <gtest/gtest.h>

#include "tests/scenes/gl_checks.h"
#include "tests/scenes/scene_gl_run.h"

namespace scenes_test {
namespace {

TEST(MenuSceneGl, TheButtonLookedAtPlaysItsShowAnimation) {
  GlSceneRun run("menu");
  const engine::Image image = run.eyeAt(5);  // about a second on 'breathing'
  // The halo's lit frame around the grown 'breathing' button.
  const engine::Color32 halo = topDown(image, 50, 64);
  EXPECT_TRUE(brightness(halo) > 180 && halo.b > halo.r) << describe(halo);
  // The same margin beside the 'Bright hands' button, which is not shown: sky.
  const engine::Color32 beside = topDown(image, 84, 64);
  EXPECT_LT(brightness(beside), 150) << describe(beside);
}

}  // namespace
}  // namespace scenes_test
