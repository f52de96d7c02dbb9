// The speech samples drawn: the blue cube ahead and, below it, the dark microphone panel with the
// file microphone's name in its dropdown.
#include <algorithm>

#include "scenes/voice_samples_scene.h"
#include "tests/scenes/scene_gl_support.h"

namespace scenes::test {
namespace {

class VoiceSamplesGlTest : public SceneGlTest {};

TEST_F(VoiceSamplesGlTest, TheCubeAndTheMicrophonePanelAreInView) {
  load("voice-samples");
  const engine::Image view = leftEyeAt(0.5);
  const engine::Color cube = at(view, 0.5f, 0.6f);
  EXPECT_GT(cube.b, cube.r + 0.2f) << text(cube);
  // The panel's dark background beside the title, and the caption's light letters in the
  // dropdown below it.
  const engine::Color panel = at(view, 0.29f, 0.37f);
  EXPECT_LT(panel.r + panel.g + panel.b, 0.6f) << text(panel);
  float brightest = 0;
  for (float v = 0.26f; v < 0.34f; v += 0.005f) {
    for (float u = 0.35f; u < 0.65f; u += 0.005f) {
      const engine::Color c = at(view, u, v);
      brightest = std::max(brightest, c.r + c.g + c.b);
    }
  }
  EXPECT_GT(brightest, 1.5f);
}

}  // namespace
}  // namespace scenes::test
