// The effect shaders drawn for real: the tint, ink where depth jumps (and nowhere else), the
// watercolour paint under the camera above, and rain drops in the custom render texture.
#include <algorithm>

#include "engine/render/custom_render_texture.h"
#include "engine/render/shader_library.h"
#include "exercises/demo/camera_effect.h"
#include "exercises/demo/effect_shaders.h"
#include "tests/support/gl_context.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Material;
using engine::Vector3;
using test_support::kFrame;
using test_support::pixelIs;

class EffectShadersGlTest : public test_support::GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    registerEffectShaders(world);
  }

  Image frame() {
    world.step(kFrame);
    return display();
  }
  static float luminance(const engine::Color32& c) { return (c.r + c.g + c.b) / (3.0f * 255); }
};

TEST_F(EffectShadersGlTest, TintDrawsItsColourLit) {
  addCamera("Eye", {0, 0, -2});
  Material& m = material("Mindful/Effects/Tint");
  m.setColor("_Tint", {1, 0.5f, 0, 1});
  quad("Quad", {0, 0, 0}, m);
  // Facing the camera (-z), a light from above and behind gives 0.45 + 0.55 * 0.358.
  EXPECT_TRUE(pixelIs(frame(), 32, 32, {0.647f, 0.323f, 0, 1}, 4));
}

TEST_F(EffectShadersGlTest, InkLinesFallWhereDepthJumpsAndNowhereElse) {
  engine::Camera& eye = addCamera("Eye", {0, 0, -2}, {0.2f, 0.2f, 0.8f, 1});
  quad("Near", {0, 0, 0}, colored("Unlit/Color", {1, 0, 0, 1}));
  quad("Far", {0, 0, 3}, colored("Unlit/Color", {0, 1, 0, 1}), 3);
  auto& effect = eye.sceneObject().addComponent<CameraEffect>();
  effect.mat = material("Mindful/Effects/DepthEdges");
  effect.setEnabled(false);
  const Image plain = frame();
  effect.setEnabled(true);
  world.step(kFrame);  // the first frame asks for depth and normals
  const Image inked = frame();
  // The near quad's left edge, against the far one: drawn in ink.
  const int edge = [&] {
    for (int x = 10; x < 32; ++x) {
      if (plain.at(x, 32).r > 128) return x;
    }
    return -1;
  }();
  ASSERT_GT(edge, 10);
  EXPECT_LT(luminance(inked.at(edge, 32)), 0.15f);
  EXPECT_GT(luminance(plain.at(edge, 32)), 0.3f);
  // Flat surfaces and the sky are as they were.
  for (const auto& [x, y] : {std::pair{32, 32}, std::pair{edge - 5, 32}, std::pair{2, 2}}) {
    SCOPED_TRACE(x);
    const engine::Color32 p = plain.at(x, y), q = inked.at(x, y);
    EXPECT_TRUE(pixelIs(inked, x, y, engine::toColor(p), 3))
        << int(p.r) << "," << int(p.g) << "," << int(p.b) << " vs " << int(q.r);
  }
}

TEST_F(EffectShadersGlTest, WatercolourPaperTakesThePaintSeenFromAbove) {
  engine::Camera& eye = addCamera("Eye", {0, 3, 0});
  eye.transform().setRotation(engine::Quaternion::euler(90, 0, 0));
  // What the camera above saw: paint on the left half (−x), nothing on the right.
  engine::Texture2D& paint = texture(2, 1, {{1, 0, 0, 1}, {0, 0, 0, 1}});
  shaders.setGlobalTexture("_GlobalEffectRT", paint);
  shaders.setGlobalFloat("_OrthographicCamSize", 1);
  shaders.setGlobalVector("_Position", {0, 20, 0, 0});
  quad("Floor", {0, 0, 0}, material("Mindful/Effects/WatercolorGround"), 2)
      .transform()
      .setRotation(engine::Quaternion::euler(90, 0, 0));
  const Image image = frame();
  // The floor spans pixels 14 to 50 across.
  const engine::Color32 painted = image.at(20, 32), paper = image.at(44, 32);
  EXPECT_GT(painted.r, painted.g + 60);
  EXPECT_GT(painted.r, painted.b + 60);
  EXPECT_NEAR(paper.r, paper.g, 20);
  EXPECT_GT(luminance(paper), 0.7f);
}

TEST_F(EffectShadersGlTest, RainDropsFallIntoTheTexture) {
  Material& ripples = material("Mindful/Effects/RainRipples");
  ripples.setFloat("_DropsPerSecond", 1000);
  auto& rain = world.createAsset<engine::CustomRenderTexture>(
      32, 32, engine::RenderTextureFormat::DefaultHDR);
  rain.setInitializationColor({0, 0, 0, 1});
  rain.setMaterial(ripples);
  rain.initialize();
  world.step(kFrame);  // game time moves on: a new drop slot
  rain.update(1);
  Image image;
  ASSERT_TRUE(renderer->readTexture(rain, image));
  int brightest = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) brightest = std::max<int>(brightest, image.at(x, y).r);
  }
  EXPECT_GT(brightest, 128);
  // The ripple spreads in later passes of the same slot, without a new drop.
  rain.update(6);
  ASSERT_TRUE(renderer->readTexture(rain, image));
  int lit = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) lit += image.at(x, y).r > 10 ? 1 : 0;
  }
  EXPECT_GT(lit, 8);
}

}  // namespace
