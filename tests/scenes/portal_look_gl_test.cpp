// The portal visit's beam shader on the GPU: the noise runs along the beam at the tiling the beam
// writes into the texture scales, and scrolls with game time.
#include <initializer_list>

#include "engine/render/line_renderer.h"
#include "scenes/portal_look.h"
#include "tests/support/gl_context.h"

namespace scenes {
namespace {

using engine::Color;
using test_support::kFrame;
using test_support::pixelIs;

// A camera 2 m in front of a beam from x = −1 to 1 m (pixels 4 to 60 of 64, row 32).
class BeamShaderTest : public test_support::GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    registerPortalShaders(world);
    addCamera("Camera", {0, 0, -2});
    beam = &material("Mindful/Beam");
    beam->setColor(Color::white());
    beam->setMainTexture(texture(1, 1, {Color::white()}));
    // Dark along the first half of each tile, bright along the second.
    engine::Texture2D& noise = texture(2, 1, {Color::black(), Color::white()});
    noise.setWrapMode(engine::TextureWrapMode::Repeat);
    beam->setTexture("_Noise", noise);
    beam->setVector("_Scroll", {0, 0, 0, 0});
    auto& line = world.createObject("Beam").addComponent<engine::LineRenderer>();
    line.setPositions({{-1, 0, 0}, {1, 0, 0}});
    line.setWidth(0.3f);
    line.setSharedMaterial(*beam);
  }

  // The beam at x = −0.75, −0.25, 0.25 and 0.75 m: dark (0.45 of its colour) or bright (full).
  void expectAlong(std::initializer_list<bool> bright) {
    world.step(kFrame);
    const engine::Image image = display();
    const int columns[] = {11, 25, 39, 53};
    int i = 0;
    for (bool b : bright) {
      const float v = b ? 1.0f : 0.45f;
      EXPECT_TRUE(pixelIs(image, columns[i], 32, {v, v, v, 1}, 4)) << "column " << columns[i];
      ++i;
    }
  }

  engine::Material* beam = nullptr;
};

TEST_F(BeamShaderTest, TheNoiseTilesAlongTheBeamAsItsScaleSays) {
  expectAlong({false, false, true, true});
  beam->setTextureScale("_Noise", {2, 1});  // a beam two tiles long
  expectAlong({false, true, false, true});
}

TEST_F(BeamShaderTest, TheNoiseScrollsAlongTheBeamWithTime) {
  beam->setVector("_Scroll", {0, 0.5f, 0, 0});  // half a tile a second
  test_support::stepFrames(world, 71);          // one second with the next frame
  expectAlong({true, true, false, false});
}

}  // namespace
}  // namespace scenes
