// The watercolour camera: it publishes its texture, size and position as global shader inputs,
// hovers 20 m above the player and, on its first frame, sees only layer 8 on black.
#include "exercises/demo/set_interactive_watercolor_shader_effects.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Vector3;

// A painter object with an orthographic camera and the effect component is built in a world, and
// the results are read back from that world's global shader values and from the camera. The
// texture and the size are out as soon as the component is built; position, hover height and
// camera settings need a step. Size and position are published again on later frames, while the
// camera settings are made once.
constexpr float kFrame = 1.0f / 72.0f;

class WatercolorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera.setOrthographic(true);
    camera.setOrthographicSize(4);
    player.transform().setPosition({1, 1.7f, -2});
    // The scope lets the fields be filled in after addComponent and still be in place when the
    // component publishes. Without it the texture would be read before rt is set.
    engine::World::BuildScope scope(world);
    auto& w = painter.addComponent<SetInteractiveWatercolorShaderEffects>();
    w.rt = paint;
    w.Player = player;
    watercolor = &w;
  }

  // Declaration order matters: the world comes first because the members below are created in it,
  // and the painter comes before the camera added to it.
  test_support::QuietWorld world;
  engine::Shaders& shaders = world.service<engine::Shaders>();
  engine::RenderTexture& paint = world.createAsset<engine::RenderTexture>(64, 64, 16);
  engine::SceneObject& player = world.createObject("Player");
  engine::SceneObject& painter = world.createObject("Painter");
  engine::Camera& camera = painter.addComponent<engine::Camera>();
  SetInteractiveWatercolorShaderEffects* watercolor = nullptr;
};

TEST_F(WatercolorTest, PublishesTheTextureAndSizeWhenCreated) {
  EXPECT_EQ(shaders.getGlobalTexture("_GlobalEffectRT"), &paint);
  EXPECT_EQ(shaders.getGlobalFloat("_OrthographicCamSize"), 4.0f);
}

TEST_F(WatercolorTest, HoversAboveThePlayerAndPublishesWhereEachFrame) {
  world.step(kFrame);
  // 1.7 for the player's height plus 20 gives 21.7; x and z are the player's own.
  EXPECT_TRUE(test_support::near(painter.transform().position(), {1, 21.7f, -2}));
  const engine::Vector4 at = shaders.getGlobalVector("_Position");
  EXPECT_TRUE(test_support::near(at.xyz(), {1, 21.7f, -2}));
  EXPECT_EQ(at.w, 0.0f);
  player.transform().setPosition({3, 0, 0});
  camera.setOrthographicSize(6);
  world.step(kFrame);
  EXPECT_TRUE(test_support::near(shaders.getGlobalVector("_Position").xyz(), {3, 20, 0}));
  EXPECT_EQ(shaders.getGlobalFloat("_OrthographicCamSize"), 6.0f);
}

TEST_F(WatercolorTest, OnItsFirstFrameTheCameraSeesOnlyLayer8OnBlack) {
  EXPECT_FALSE(watercolor->IsPlaying);
  world.step(kFrame);
  EXPECT_TRUE(watercolor->IsPlaying);
  EXPECT_EQ(camera.cullingMask(), engine::layerBit(8));
  EXPECT_TRUE(test_support::near(camera.backgroundColor(), {0, 0, 0, 1}));
  // Only once: later settings stay.
  camera.setCullingMask(engine::kAllLayers);
  // If the mask were set on every frame, this step would bring layer 8 back.
  world.step(kFrame);
  EXPECT_EQ(camera.cullingMask(), engine::kAllLayers);
}

// Globals belong to a world, so a second one is needed: the fixture's world already holds a
// texture under the default name. No Player is set here, and no frame is run.
TEST_F(WatercolorTest, OtherGlobalNamesCanBeChosen) {
  test_support::QuietWorld other;
  engine::SceneObject& o = other.createObject("Painter");
  o.addComponent<engine::Camera>().setOrthographicSize(2);
  {
    engine::World::BuildScope scope(other);
    auto& w = o.addComponent<SetInteractiveWatercolorShaderEffects>();
    w.GlobalTexName = "_Paint";
    w.GlobalOrthoName = "_PaintSize";
    w.rt = other.createAsset<engine::RenderTexture>(8, 8, 0);
  }
  const auto& s = other.service<engine::Shaders>();
  EXPECT_NE(s.getGlobalTexture("_Paint"), nullptr);
  EXPECT_EQ(s.getGlobalFloat("_PaintSize"), 2.0f);
  EXPECT_EQ(s.getGlobalTexture("_GlobalEffectRT"), nullptr);
}

}  // namespace
