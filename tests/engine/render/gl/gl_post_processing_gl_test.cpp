// The per-camera post-processing switch: bloom spreads what is brighter than white, and the
// image is tone mapped (or only clamped).
#include <algorithm>
#include <cstdlib>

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

// The largest difference of any channel between two images of one size.
int largestDifference(const Image& a, const Image& b) {
  int largest = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const Color32 p = a.at(x, y), q = b.at(x, y);
      largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  }
  return largest;
}

// Both eyes of a stereo camera are post-processed together, side by side; each must come out as
// it would alone. A spark at one eye's inner edge (where the eyes meet) blooms there, while the
// other eye sees nothing near it: any bloom crossing from one eye into the other shows. Eyes go
// to the eye buffers (multisampled) or side by side into a texture (not).
TEST_F(GlPostProcessingTest, EachEyeOfAPairLooksAsItWouldAlone) {
  pipeline.settings().msaaSamples = pipeline.settings().eyeMsaaSamples;
  quad("Spark", {0, 0, 0}, colored("Unlit/Color", {20, 20, 20, 1}), 0.07f);
  settings->setRenderPostProcessing(true);
  const Matrix4x4 view = camera->worldToCameraMatrix();
  const Matrix4x4 projection = camera->projectionMatrix();
  // Shifted in view space, the spark lands on an edge column (at 1.1 of the 1.15 half-width at
  // its distance) or far outside the view.
  const auto shifted = [&](float x) { return Matrix4x4::translate({x, 0, 0}) * view; };
  RenderTexture& single = world.createAsset<RenderTexture>(kSize, kSize, 24);
  RenderTexture& sideBySide = world.createAsset<RenderTexture>(2 * kSize, kSize, 24);
  const auto read = [&](RenderTexture& t, int x0) {
    Image all, out;
    EXPECT_TRUE(backend().readTexture(t, all));
    out.resize(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) out.at(x, y) = all.at(x0 + x, y);
    }
    return out;
  };
  struct Case {
    StereoEye bright;
    int innerEdge;  // the bright eye's column next to the other eye
    bool texture;
  };
  const Case cases[] = {{StereoEye::Left, kSize - 1, false},
                        {StereoEye::Right, 0, false},
                        {StereoEye::Left, kSize - 1, true},
                        {StereoEye::Right, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "spark in the " << (c.bright == StereoEye::Left ? "left" : "right") << " eye"
                 << (c.texture ? ", into a texture" : ""));
    const float toEdge = c.bright == StereoEye::Left ? 1.1f : -1.1f;
    const Matrix4x4 eyeViews[2] = {shifted(c.bright == StereoEye::Left ? toEdge : 20.0f),
                                   shifted(c.bright == StereoEye::Right ? toEdge : 20.0f)};
    // Each eye alone: a mono camera with that eye's matrices.
    camera->setStereoEnabled(false);
    camera->setProjectionMatrix(projection);
    camera->setTargetTexture(c.texture ? Ref<RenderTexture>(single) : Ref<RenderTexture>());
    Image alone[2];
    for (int eye = 0; eye < 2; ++eye) {
      camera->setWorldToCameraMatrix(eyeViews[eye]);
      world.step(kFrame);
      alone[eye] = c.texture ? read(single, 0) : display();
    }
    const Image& bright = alone[static_cast<int>(c.bright)];
    const Image& dark = alone[1 - static_cast<int>(c.bright)];
    const int outer = c.innerEdge == 0 ? kSize - 1 : 0;
    ASSERT_GT(bright.at(c.innerEdge, 32).r, 200);  // the spark, and its bloom, at the seam
    ASSERT_GT(bright.at(c.innerEdge, 40).r, 5);
    ASSERT_LT(bright.at(outer, 32).r, 3);
    ASSERT_EQ(std::count_if(dark.pixels.begin(), dark.pixels.end(),
                            [](Color32 p) { return p.r + p.g + p.b != 0; }),
              0)
        << "the other eye sees nothing";

    camera->resetWorldToCameraMatrix();
    camera->setStereoEnabled(true);
    camera->setTargetTexture(c.texture ? Ref<RenderTexture>(sideBySide) : Ref<RenderTexture>());
    for (int eye = 0; eye < 2; ++eye) {
      const auto e = static_cast<StereoEye>(eye);
      camera->setStereoViewMatrix(e, eyeViews[eye]);
      camera->setStereoProjectionMatrix(e, projection);
    }
    world.step(kFrame);
    for (int eye = 0; eye < 2; ++eye) {
      SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
      const Image pair =
          c.texture ? read(sideBySide, eye * kSize) : display(static_cast<StereoEye>(eye));
      EXPECT_LE(largestDifference(pair, alone[eye]), 1);
    }
    camera->resetStereoViewMatrices();
    camera->resetStereoProjectionMatrices();
  }
}

}  // namespace
}  // namespace engine::test
