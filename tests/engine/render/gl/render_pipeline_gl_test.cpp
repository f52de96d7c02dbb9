// What the pipeline asks of the GL back end for a headset: eye buffers multisampled as a
// headset's are, resolved when they are read.
#include "engine/render/render_pipeline.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

class GlEyeBufferTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    Camera& camera = addCamera("Head", {0, 0, -2});
    camera.setStereoEnabled(true);
    // A square turned 30 degrees: its edges cross the pixel grid at every slant.
    MeshRenderer& q = quad("Edge", {0, 0, 0}, colored("Unlit/Color", Color::white()), 1.2f);
    q.transform().setRotation(Quaternion::euler(0, 0, 30));
  }

  // Pixels neither black nor white: partly covered by the square.
  static int blended(const Image& image) {
    int n = 0;
    for (const Color32& p : image.pixels) n += p.r > 8 && p.r < 247 ? 1 : 0;
    return n;
  }
};

TEST_F(GlEyeBufferTest, AFourTimesMultisampledEyeBufferHasBlendedEdgePixels) {
  world.step(kFrame);
  for (StereoEye eye : {StereoEye::Left, StereoEye::Right}) {
    const Image image = display(eye);
    EXPECT_TRUE(pixelIs(image, 32, 32, Color::white()));
    EXPECT_TRUE(pixelIs(image, 2, 2, Color::black()));
    // The edges run about 4 x 27 pixels; most pixels they cross come out between the two.
    EXPECT_GT(blended(image), 60);
    // Four samples give coverage in quarters.
    bool quarters = true;
    for (const Color32& p : image.pixels) {
      const int q = (p.r * 4 + 127) / 255;
      quarters = quarters && std::abs(p.r - q * 255 / 4) <= 2;
    }
    EXPECT_TRUE(quarters);
  }
}

TEST_F(GlEyeBufferTest, WithOneSampleTheEdgesAreStairStepped) {
  pipeline.settings().eyeMsaaSamples = 1;
  world.step(kFrame);
  EXPECT_EQ(blended(display(StereoEye::Left)), 0);
}

// Copies the camera's image on its way to the eyes.
class PassOn : public Component {
 public:
  void onRenderImage(RenderTexture* source, RenderTexture* destination) override {
    world().service<RenderPipeline>().blit(source, destination);
  }
};

TEST_F(GlEyeBufferTest, ImageEffectsOfAStereoCameraKeepTheSmoothEdges) {
  world.find("Head")->addComponent<PassOn>();
  world.step(kFrame);
  EXPECT_GT(blended(display(StereoEye::Left)), 60);
  EXPECT_GT(blended(display(StereoEye::Right)), 60);
}

}  // namespace
}  // namespace engine::test
