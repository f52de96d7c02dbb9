// The per-camera post-processing switch: bloom spreads what is brighter than white, and the
// image is tone mapped (or only clamped).
#include "engine/render/camera_pipeline_settings.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

// The ACES curve the pass applies.
float aces(float x) { return (x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f); }

class GlPostProcessingTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    camera = &addCamera("Camera", {0, 0, -2});
    settings = &camera->sceneObject().addComponent<CameraPipelineSettings>();
  }

  Image frame(bool post) {
    settings->setRenderPostProcessing(post);
    world.step(kFrame);
    return display();
  }

  Camera* camera = nullptr;
  CameraPipelineSettings* settings = nullptr;
};

TEST_F(GlPostProcessingTest, BloomSpreadsABrightPixel) {
  // About two pixels square, twenty times brighter than white.
  quad("Spark", {0, 0, 0}, colored("Unlit/Color", {20, 20, 20, 1}), 0.07f);
  const Image plain = frame(false);
  const Image processed = frame(true);
  EXPECT_TRUE(pixelIs(plain, 32, 32, Color::white()));
  EXPECT_TRUE(pixelIs(plain, 38, 32, Color::black()));
  EXPECT_TRUE(pixelIs(processed, 32, 32, Color::white(), 6));
  // Light around it, fading with the distance; far corners stay dark.
  const int near = processed.at(36, 32).r, far = processed.at(42, 32).r;
  EXPECT_GT(near, 40);
  EXPECT_GT(far, 5);
  EXPECT_LT(far, near);
  EXPECT_EQ(processed.at(32, 36).r, near);  // the same in every direction
  EXPECT_LT(processed.at(2, 2).r, 3);
}

TEST_F(GlPostProcessingTest, ToneMappingChangesTheImageOnlyWhenSwitchedOn) {
  quad("Grey", {0, 0, 0}, colored("Unlit/Color", {0.5f, 0.25f, 0.0f, 1.0f}), 4.0f);
  EXPECT_TRUE(pixelIs(frame(false), 32, 32, {0.5f, 0.25f, 0.0f, 1.0f}));
  // Nothing here is bright enough to bloom.
  EXPECT_TRUE(pixelIs(frame(true), 32, 32, {aces(0.5f), aces(0.25f), 0.0f, 1.0f}, 4));
  EXPECT_TRUE(pixelIs(frame(false), 32, 32, {0.5f, 0.25f, 0.0f, 1.0f}));
}

TEST_F(GlPostProcessingTest, WithTheClampWhatIsNotBrighterThanWhiteStaysAsDrawn) {
  settings->setToneMapping(ToneMapping::Clamp);
  quad("Grey", {0, 0, 0}, colored("Unlit/Color", {0.5f, 0.25f, 0.0f, 1.0f}), 1.0f);
  EXPECT_TRUE(pixelIs(frame(true), 32, 32, {0.5f, 0.25f, 0.0f, 1.0f}, 1));
  // A spark still blooms around itself.
  quad("Spark", {-0.9f, 0, 0}, colored("Unlit/Color", {20, 20, 20, 1}), 0.07f);
  const Image plain = frame(false);
  const Image processed = frame(true);
  EXPECT_TRUE(pixelIs(processed, 7, 32, Color::white()));
  EXPECT_TRUE(pixelIs(plain, 12, 32, Color::black()));
  EXPECT_GT(processed.at(12, 32).r, 5);
}

TEST_F(GlPostProcessingTest, BloomFollowsTheCamerasThresholdAndIntensity) {
  settings->setToneMapping(ToneMapping::Clamp);
  quad("Spark", {0, 0, 0}, colored("Unlit/Color", {20, 20, 20, 1}), 0.07f);
  struct Case {
    float threshold, intensity;
    bool blooms;
  };
  const Case cases[] = {{1, 1, true}, {30, 1, false}, {1, 0, false}, {3, 1, true}};
  int previous = 256;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "threshold " << c.threshold << ", intensity " << c.intensity);
    settings->setBloomThreshold(c.threshold);
    settings->setBloomIntensity(c.intensity);
    const int around = frame(true).at(36, 32).r;
    if (c.blooms) {
      EXPECT_GT(around, 10);
      EXPECT_LT(around, previous);  // a higher threshold keeps less of it
      previous = around;
    } else {
      EXPECT_LE(around, 1);
    }
  }
}

TEST_F(GlPostProcessingTest, ACameraThatClearsOnlyDepthKeepsWhatIsBelowIt) {
  camera->setClearFlags(CameraClearFlags::SolidColor);
  camera->setBackgroundColor({0.5f, 0.0f, 0.0f, 1.0f});
  settings->setRenderPostProcessing(false);
  Camera& overlay = addCamera("Overlay", {0, 0, -2});
  overlay.setDepth(1);
  overlay.setClearFlags(CameraClearFlags::Depth);
  overlay.sceneObject().addComponent<CameraPipelineSettings>().setRenderPostProcessing(true);
  overlay.setCullingMask(layerBit(Layers::kChakra));
  camera->setCullingMask(layerBit(Layers::kRoom));
  quad("Mark", {0, 0, 0}, colored("Unlit/Color", {0, 0, 0.5f, 1}), 0.5f, Layers::kChakra);
  world.step(kFrame);
  const Image image = display();
  EXPECT_TRUE(pixelIs(image, 4, 4, {aces(0.5f), 0.0f, 0.0f, 1.0f}, 4));
  EXPECT_TRUE(pixelIs(image, 32, 32, {0.0f, 0.0f, aces(0.5f), 1.0f}, 4));
}

TEST_F(GlPostProcessingTest, EachEyeOfAStereoCameraIsProcessed) {
  camera->setStereoEnabled(true);
  quad("Grey", {0, 0, 0}, colored("Unlit/Color", {0.5f, 0.5f, 0.5f, 1.0f}), 4.0f);
  settings->setRenderPostProcessing(true);
  world.step(kFrame);
  for (StereoEye eye : {StereoEye::Left, StereoEye::Right}) {
    EXPECT_TRUE(pixelIs(display(eye), 32, 32, {aces(0.5f), aces(0.5f), aces(0.5f), 1.0f}, 4));
  }
}

}  // namespace
}  // namespace engine::test
