// The desktop demo drawn: facing the red portal on the hall's orange wall, the portal shows the
// green chamber the blue portal looks into, and after the walk through, the blue portal shows the
// hall.
#include "scenes/demo_scene.h"
#include "tests/scenes/scene_gl_support.h"

namespace scenes::test {
namespace {

bool orange(engine::Color c) { return c.r > c.g + 0.1f && c.g > c.b + 0.1f; }
bool green(engine::Color c) { return c.g > c.r + 0.15f && c.g > c.b + 0.15f; }

class DemoGlTest : public SceneGlTest {};

TEST_F(DemoGlTest, EachPortalShowsTheRoomBehindTheOther) {
  load("demo");
  // 3.4 s: both portals placed, the player 3.3 m from the red one, facing it.
  const engine::Image facingRed = leftEyeAt(3.4);
  const engine::Color wall = at(facingRed, 0.1f, 0.5f);
  const engine::Color throughRed = at(facingRed, 0.4f, 0.5f);
  EXPECT_TRUE(orange(wall)) << text(wall);
  EXPECT_TRUE(green(throughRed)) << text(throughRed);

  // 6.4 s: through, in the chamber, turned round to the blue portal, which shows the hall.
  const engine::Image facingBlue = leftEyeAt(6.4);
  const engine::Color chamber = at(facingBlue, 0.1f, 0.5f);
  const engine::Color throughBlue = at(facingBlue, 0.4f, 0.6f);
  EXPECT_TRUE(green(chamber)) << text(chamber);
  EXPECT_TRUE(orange(throughBlue)) << text(throughBlue);
}

}  // namespace
}  // namespace scenes::test
