// The hand pump drawn: looking down after the first stroke the blue orb glows under the head,
// between the hands, where the floor showed before it spawned.
#include "scenes/pump_scene.h"
#include "tests/scenes/scene_gl_support.h"

namespace scenes::test {
namespace {

class PumpGlTest : public SceneGlTest {};

TEST_F(PumpGlTest, TheFilledOrbGlowsUnderTheHead) {
  load("pump");
  const engine::Image down = leftEyeAt(9.0);
  const engine::Color orb = at(down, 0.5f, 0.2f);
  const engine::Color floor = at(down, 0.5f, 0.9f);
  EXPECT_GT(orb.b, orb.r + 0.1f) << text(orb);
  EXPECT_GT(floor.r, floor.b) << text(floor);
}

}  // namespace
}  // namespace scenes::test
