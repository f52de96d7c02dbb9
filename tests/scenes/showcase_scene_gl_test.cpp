// The showcase drawn: the camera effect's ink lines show where depth changes (the billboard's
// edge) and nowhere else (inside it), the sky takes each switched material's tint, the
// watercolour floor takes the brushes' colours under the hands and the puddle ripples.
#include <algorithm>
#include <cmath>

#include "exercises/demo/camera_effect.h"
#include "scenes/showcase_scene.h"
#include "tests/scenes/scene_probe_gl.h"
#include "tests/support/headset.h"

namespace scenes::test {
namespace {

using engine::Color32;
using engine::Vector3;

int difference(Color32 a, Color32 b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class ShowcaseSceneGl : public SceneProbeGlTest {
 protected:
  void SetUp() override { load("showcase"); }
};

TEST_F(ShowcaseSceneGl, InkShowsWhereDepthChangesAndTheRestIsThePlainImage) {
  // Nothing moving in front of the billboard between the two pictures.
  for (const char* moving : {"Rain", "Sparks", "WelcomePanel"})
    world.find(moving)->setActive(false);
  runUntil(2.0);
  const engine::Image inked = eye();
  auto* effect = world.find("CenterEyeAnchor")->getComponent<CameraEffect>();
  effect->setEnabled(false);
  runUntil(2.0, 1);
  const engine::Image plain = eye();
  effect->setEnabled(true);

  const engine::Transform& sign = world.find("Sign Right")->transform();
  const auto centre = pixelOf(sign.position());
  const auto edge = pixelOf(sign.position() + sign.right() * 0.25f);
  ASSERT_TRUE(centre && edge);
  // Inside the board the surface is flat: the effect changes nothing there.
  EXPECT_LE(
      difference(inked.at(centre->first, centre->second), plain.at(centre->first, centre->second)),
      4);
  // Across its side edge the depth jumps to the floor and sky behind: an ink line.
  int strongest = 0;
  for (int dx = -4; dx <= 4; ++dx) {
    const int x = edge->first + dx, y = edge->second;
    strongest = std::max(strongest, difference(inked.at(x, y), plain.at(x, y)));
  }
  EXPECT_GT(strongest, 80);
  // And the sky, with nothing in it, is as it was.
  EXPECT_LE(difference(inked.at(kEye - 4, kEye - 4), plain.at(kEye - 4, kEye - 4)), 2);
}

TEST_F(ShowcaseSceneGl, TheSkyTakesTheTintOfEachSwitchedMaterial) {
  // High in the sky on the right, where nothing stands.
  const auto skyAt = [&] { return eye().at(200, 200); };
  runUntil(2.0);  // the day sky
  const Color32 day = skyAt();
  EXPECT_GT(day.b, day.r + 40);
  runUntil(4.0);  // dusk, after the right-hand pinch pressed E
  const Color32 dusk = skyAt();
  EXPECT_GT(dusk.r, dusk.b + 20);
  runUntil(8.0);  // night, after two left-hand pinches
  const Color32 night = skyAt();
  EXPECT_LT(luminance(night), luminance(day) * 0.6f);
}

TEST_F(ShowcaseSceneGl, TheFloorIsPaintedUnderTheHandsAndThePuddleRipples) {
  world.find("WelcomePanel")->setActive(false);  // it would hang before the eyes looking down
  runUntil(1.0);
  // Looking down, the hands held low in front (raw poses: the level-keeping tray recentred the
  // headset on the standing user).
  test_support::playTimeline(world, R"({ "keys": [
    { "t": 0, "head": {"position": [0, 1.7, 0], "rotation": [60, 0, 0]},
      "left": {"position": [-0.3, 0.5, 0.8]}, "right": {"position": [0.3, 0.5, 0.8]} } ] })");
  runUntil(2.0, 3);  // the watercolour camera draws, then the floor reads it
  const engine::Image image = eye();

  const auto underLeft = pixelOf({-0.3f, 0, 0.8f});
  const auto underRight = pixelOf({0.3f, 0, 0.8f});
  const auto bare = pixelOf({-0.9f, 0, 1.0f});
  ASSERT_TRUE(underLeft && underRight && bare);
  const Color32 red = image.at(underLeft->first, underLeft->second);
  const Color32 blue = image.at(underRight->first, underRight->second);
  const Color32 paper = image.at(bare->first, bare->second);
  EXPECT_GT(red.r, red.b + 40);
  EXPECT_GT(blue.b, blue.r + 40);
  EXPECT_NEAR(paper.r, paper.g, 30);
  EXPECT_GT(luminance(paper), 0.6f);

  // The puddle is water, and the rain has set it rippling: no flat colour across it.
  const auto puddle = pixelOf({0, 0.01f, 2.0f});
  ASSERT_TRUE(puddle);
  int darkest = 255, brightest = 0;
  for (int dy = -8; dy <= 8; ++dy) {
    for (int dx = -8; dx <= 8; ++dx) {
      const Color32 c = image.at(puddle->first + dx, puddle->second + dy);
      EXPECT_GT(c.b, c.r) << dx << "," << dy;
      darkest = std::min<int>(darkest, c.b);
      brightest = std::max<int>(brightest, c.b);
    }
  }
  EXPECT_GT(brightest - darkest, 20);
}

}  // namespace
}  // namespace scenes::test
