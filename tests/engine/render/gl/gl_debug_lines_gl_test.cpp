// Debug lines on the GPU: drawn over the scene, behind what stands in front of them unless they
// ignore depth, and gone once their time is over.
#include "engine/render/debug_draw.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

class GlDebugLinesTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    addCamera("Camera", {0, 0, -2});
  }
  DebugDraw& debug = world.service<DebugDraw>();
};

TEST_F(GlDebugLinesTest, LinesAreDrawnOverTheSceneForTheirDuration) {
  // A horizontal line across the middle, and a vertical ray down the middle.
  debug.drawLine({-2, 0, 0}, {2, 0, 0}, Color::red(), 0.05f);
  debug.drawRay({0, -2, 0}, {0, 4, 0}, Color::green());
  world.step(kFrame);
  Image image = display();
  int red = 0, green = 0;
  for (int i = 0; i < 64; ++i) {
    for (int j = 30; j < 34; ++j) {
      red += image.at(i, j).r > 200 && image.at(i, j).g < 50 ? 1 : 0;
      green += image.at(j, i).g > 200 && image.at(j, i).r < 50 ? 1 : 0;
    }
  }
  EXPECT_GE(red, 56);  // one pixel of each column along the row, crossings aside
  EXPECT_GE(green, 56);
  EXPECT_TRUE(pixelIs(image, 10, 10, Color::black()));

  world.step(kFrame);  // the ray had one frame
  image = display();
  EXPECT_FALSE(image.at(32, 10).g > 200 || image.at(32, 54).g > 200);
  for (int i = 0; i < 4; ++i) world.step(kFrame);  // 0.05 s are over
  image = display();
  bool anyRed = false;
  for (const Color32& p : image.pixels) anyRed = anyRed || p.r > 50;
  EXPECT_FALSE(anyRed);
}

TEST_F(GlDebugLinesTest, DepthTestedLinesHideBehindTheSceneOthersDoNot) {
  quad("Wall", {0, 0, 0}, colored("Unlit/Color", Color::blue()), 0.5f);
  debug.drawLine({-2, 0.1f, 1}, {2, 0.1f, 1}, Color::red(), 1.0f);             // behind the wall
  debug.drawLine({-2, -0.1f, 1}, {2, -0.1f, 1}, Color::green(), 1.0f, false);  // shows through
  world.step(kFrame);
  const Image image = display();
  const auto rowHas = [&](int x0, int x1, auto test) {
    for (int y = 20; y < 44; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (test(image.at(x, y))) return true;
      }
    }
    return false;
  };
  const auto isRed = [](Color32 p) { return p.r > 200 && p.b < 50; };
  const auto isGreen = [](Color32 p) { return p.g > 200 && p.b < 50; };
  EXPECT_TRUE(rowHas(2, 12, isRed));  // beside the wall both show
  EXPECT_TRUE(rowHas(2, 12, isGreen));
  EXPECT_FALSE(rowHas(28, 36, isRed));  // in front of the wall only one
  EXPECT_TRUE(rowHas(28, 36, isGreen));
}

}  // namespace
}  // namespace engine::test
