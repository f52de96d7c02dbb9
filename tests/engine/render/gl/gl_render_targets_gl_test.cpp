#include "engine/core/layers.h"
#include "engine/core/logger.h"
#include "engine/render/render_texture_pool.h"
#include "gl_test_support.h"

namespace engine::test {
namespace {

constexpr Color kInnerBackground{0.0f, 0.0f, 1.0f, 1.0f};

// The inner camera sees a red quad (Room layer) on blue and draws into a 32 x 32 texture; the
// outer camera's orthographic view is filled by a quad (Chakra layer) showing that texture, so
// screen pixel (x, y) shows texel (x / 2, y / 2).
class GlTargetTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    target = &world.createAsset<RenderTexture>(32, 32, 24);
    target->setFilterMode(FilterMode::Point);
    inner = &addCamera("Inner", {0, 0, -2}, kInnerBackground);
    inner->setTargetTexture(*target);
    inner->setCullingMask(layerBit(Layers::kRoom));
    quad("Seen", {0, 0, 0}, colored("Unlit/Color", Color::red()), 1.0f, Layers::kRoom);

    outer = &addCamera("Outer", {10, 0, -1});
    outer->setOrthographic(true);
    outer->setOrthographicSize(0.5f);
    outer->setDepth(1);
    outer->setCullingMask(layerBit(Layers::kChakra));
    Material& shown = material("Unlit/Texture");
    shown.setMainTexture(*target);
    quad("Screen", {10, 0, 0}, shown, 1.0f, Layers::kChakra);
  }

  RenderTexture* target = nullptr;
  Camera* inner = nullptr;
  Camera* outer = nullptr;
};

TEST_F(GlTargetTest, ATextureOneCameraDrewIsSampledByAnother) {
  struct Case {
    const char* what;
    bool nested;
    int samples;
  };
  for (const Case c : {Case{"cameras in depth order", false, 1},
                       Case{"rendered now inside the outer camera's begin event", true, 1},
                       Case{"multisampled, resolved for sampling", false, 4}}) {
    SCOPED_TRACE(c.what);
    target->release();
    target->setAntiAliasing(c.samples);
    int listener = 0;
    if (c.nested) {
      inner->setEnabled(false);
      listener =
          pipeline.beginCameraRendering.addListener([&](RenderContext& context, Camera& cam) {
            if (&cam == outer) pipeline.renderSingleCamera(context, *inner);
          });
    }
    world.step(kFrame);
    EXPECT_EQ(backend().stats().cameras, 2);
    const Image screen = display();
    EXPECT_TRUE(pixelIs(screen, 32, 32, Color::red()));
    EXPECT_TRUE(pixelIs(screen, 2, 2, kInnerBackground));
    EXPECT_TRUE(pixelIs(screen, 61, 61, kInnerBackground));
    if (c.nested) {
      pipeline.beginCameraRendering.removeListener(listener);
      inner->setEnabled(true);
    }
  }
}

TEST_F(GlTargetTest, PixelsOfATargetAreReadBack) {
  world.step(kFrame);
  Texture2D& copy = world.createAsset<Texture2D>(8, 8);
  // The middle 8 x 8 texels (red), then a corner block into the copy's lower left.
  ASSERT_TRUE(pipeline.readPixels(target, 12, 12, 8, 8, copy));
  EXPECT_EQ(toColor32(copy.getPixel(4, 4)), toColor32(Color::red()));
  ASSERT_TRUE(pipeline.readPixels(target, 0, 0, 2, 2, copy));
  EXPECT_EQ(toColor32(copy.getPixel(1, 1)), toColor32(kInnerBackground));
  EXPECT_EQ(toColor32(copy.getPixel(4, 4)), toColor32(Color::red()));  // untouched
  EXPECT_FALSE(pipeline.readPixels(target, 30, 30, 8, 8, copy));       // past the edge

  Image image;
  ASSERT_TRUE(renderer->readTexture(*target, image));
  EXPECT_TRUE(pixelIs(image, 16, 16, Color::red()));
  EXPECT_TRUE(pixelIs(image, 0, 31, kInnerBackground));
}

TEST_F(GlTargetTest, PoolTemporariesGetAndGiveBackGpuStorage) {
  world.step(kFrame);
  auto& pool = world.service<RenderTexturePool>();
  const int before = backend().liveRenderTargets();
  RenderTexture* a = pool.getTemporary(16, 16, 24);
  RenderTexture* b = pool.getTemporary(16, 16, 0, RenderTextureFormat::ARGBHalf, 2);
  RenderTexture* depth = pool.getTemporary(16, 16, 24, RenderTextureFormat::Depth);
  EXPECT_TRUE(a->isCreated() && b->isCreated() && depth->isCreated());
  EXPECT_EQ(backend().liveRenderTargets(), before + 3);
  for (RenderTexture* t : {a, b, depth}) pool.releaseTemporary(t);
  pool.releaseUnused();
  world.step(kFrame);  // destroyed textures are freed at the end of the frame
  EXPECT_EQ(backend().liveRenderTargets(), before);

  RenderTexture& huge = world.createAsset<RenderTexture>(1 << 20, 4, 0);
  EXPECT_FALSE(huge.create());
  EXPECT_TRUE(log.containsSubstring("cannot be created"));
  EXPECT_EQ(backend().liveRenderTargets(), before);
}

// Filters the camera's image through a material on its way to the screen.
class TintEffect : public Component {
 public:
  Material* material = nullptr;
  void onRenderImage(RenderTexture* source, RenderTexture* destination) override {
    world().service<RenderPipeline>().blit(source, destination, material);
  }
};

TEST_F(GlTargetTest, ImageEffectsBlitTheCameraImageThroughTheirMaterial) {
  outer->setEnabled(false);
  inner->setTargetTexture({});  // to the screen, through the effect
  Material& tint = material("Unlit/Transparent");
  tint.setColor("_Color", {1, 0, 0, 1});
  inner->sceneObject().addComponent<TintEffect>().material = &tint;
  world.step(kFrame);
  const Image screen = display();
  EXPECT_TRUE(pixelIs(screen, 32, 32, Color::red()));
  EXPECT_TRUE(pixelIs(screen, 2, 2, Color::black()));  // blue times the red tint
  EXPECT_EQ(backend().stats().drawCalls, 3);  // the quad, the effect and the copy to the screen
}

}  // namespace
}  // namespace engine::test
