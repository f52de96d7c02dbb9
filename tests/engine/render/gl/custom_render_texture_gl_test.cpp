// Custom render textures on the GPU: each update pass reads the content the last one wrote.
#include "engine/render/custom_render_texture.h"
#include "engine/render/shader_library.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

constexpr float kStep = 10.0f / 255.0f;

class GlCustomRenderTextureTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    ShaderSource counter;
    // Red counts the passes; green shows the pass read the previous content also as "_MainTex".
    counter.fragment = R"(
uniform sampler2D _SelfTexture2D;
uniform sampler2D _MainTex;
void main() {
  vec4 previous = texture(_SelfTexture2D, v_uv);
  o_color = vec4(previous.r + 10.0 / 255.0, texture(_MainTex, v_uv).r, previous.b, 1.0);
}
)";
    step = &world.createAsset<Material>(
        &ShaderLibrary::registerShader(world, "Tests/Counter", counter));
    rain = &world.createAsset<CustomRenderTexture>(8, 8);
    rain->setFilterMode(FilterMode::Point);
    rain->setInitializationColor({0.0f, 0.0f, 0.6f, 1.0f});
    rain->setMaterial(*step);
  }

  Color32 pixel() {
    Image image;
    EXPECT_TRUE(renderer->readTexture(*rain, image));
    return image.empty() ? Color32{} : image.at(3, 5);
  }

  Material* step = nullptr;
  CustomRenderTexture* rain = nullptr;
};

TEST_F(GlCustomRenderTextureTest, ACustomRenderTextureUpdates) {
  rain->initialize();
  EXPECT_EQ(pixel(), toColor32({0.0f, 0.0f, 0.6f, 1.0f}));
  int total = 0;
  for (int count : {1, 2, 3, 4}) {
    SCOPED_TRACE(count);
    rain->update(count);
    total += count;
    const Color32 p = pixel();
    EXPECT_EQ(p.r, toColor32({total * kStep, 0, 0, 1}).r);
    EXPECT_EQ(p.g, toColor32({(total - 1) * kStep, 0, 0, 1}).r);  // the pass before's red
    EXPECT_EQ(p.b, toColor32({0, 0, 0.6f, 1}).b);
  }
  EXPECT_EQ(rain->updateCount(), 10u);
  EXPECT_FALSE(log.containsSubstring("cannot copy"));
}

TEST_F(GlCustomRenderTextureTest, AnInitialisationMaterialPaintsOverTheColour) {
  ShaderSource seed;
  seed.fragment = R"(
uniform sampler2D _SelfTexture2D;
void main() { o_color = vec4(v_uv.x < 0.5 ? 0.2 : 0.4, 0.0, texture(_SelfTexture2D, v_uv).b, 1.0); }
)";
  rain->setInitializationMaterial(
      world.createAsset<Material>(&ShaderLibrary::registerShader(world, "Tests/Seed", seed)));
  rain->update(1);  // initialises first
  Image image;
  ASSERT_TRUE(renderer->readTexture(*rain, image));
  // Red: the seed plus one count; green: the seed the update read.
  EXPECT_TRUE(pixelIs(image, 1, 1, {0.2f + kStep, 0.2f, 0.6f, 1.0f}, 1));
  EXPECT_TRUE(pixelIs(image, 6, 1, {0.4f + kStep, 0.4f, 0.6f, 1.0f}, 1));
}

TEST_F(GlCustomRenderTextureTest, MaterialsInTheSceneShowTheLatestContent) {
  addCamera("Camera", {0, 0, -2});
  Material& shown = material("Unlit/Texture");
  shown.setMainTexture(*rain);
  quad("Puddle", {0, 0, 0}, shown);
  rain->initialize();
  rain->update(3);
  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(), 32, 32, {3 * kStep, 2 * kStep, 0.6f, 1.0f}, 1));
}

// Initialises its texture when created and updates it each frame.
class RainUpdate : public Component {
 public:
  CustomRenderTexture* texture = nullptr;
  int count = 4;

 protected:
  void start() override { texture->initialize(); }
  void update() override { texture->update(count); }
};

TEST_F(GlCustomRenderTextureTest, UpdatesFromPerFrameCallbacksRunInFramesThatDrawNothing) {
  backend().setDrawing(false);  // as a headless run between two snapshots
  auto& updater = world.createObject("Rain").addComponent<RainUpdate>();
  updater.texture = rain;
  for (int i = 0; i < 3; ++i) world.step(kFrame);
  EXPECT_EQ(pixel().r, toColor32({12 * kStep, 0, 0, 1}).r);
}

}  // namespace
}  // namespace engine::test
