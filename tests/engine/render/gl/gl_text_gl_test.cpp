/*
 * Draws text with the GL back end and judges it by which pixels light up on a black screen. The
 * fixture sets up a camera and a screen canvas with one text. Each test sets its string, steps the
 * world, reads the display and reduces it to a count and a bounding box, which it compares with
 * the size and place expected of the letters. Tests of other kinds of text first destroy the
 * fixture's own, as any pixel it lit would be counted too. Rows count from the bottom, so a larger
 * y is higher on the screen.
 */
#include <algorithm>

#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

constexpr Color kBackground = Color::black();
constexpr Color kInk = Color::white();

// The threshold leaves out the faintest edge pixels: a channel at 8 is still dark, at 9 it is lit.
// Alpha plays no part.
bool lit(Color32 c) { return c.r > 8 || c.g > 8 || c.b > 8; }

// The number of lit pixels and the box around them, both ends included. It starts inside out, so
// the first lit pixel sets all four sides; with none lit, xMax stays at -1, below xMin. Pixels lit
// at (30, 12) and (33, 40) alone give a count of 2, x from 30 to 33 and y from 12 to 40.
struct Coverage {
  int count = 0;
  int xMin = kSize, xMax = -1, yMin = kSize, yMax = -1;
};

Coverage coverage(const Image& image) {
  Coverage c;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!lit(image.at(x, y))) continue;
      ++c.count;
      c.xMin = std::min(c.xMin, x);
      c.xMax = std::max(c.xMax, x);
      c.yMin = std::min(c.yMin, y);
      c.yMax = std::max(c.yMax, y);
    }
  }
  return c;
}

// A screen canvas showing one text over the whole 64 x 64 screen, centred.
class GlTextTest : public GlSceneTest {
 protected:
  // The base comes first, as it makes the renderer. The string is left for each test to set.
  void SetUp() override {
    GlSceneTest::SetUp();
    addCamera("Camera", {0, 0, 0}, kBackground);
    SceneObject& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& o = world.createObject("Text", &canvas.transform());
    o.addComponent<RectTransform>().stretch();
    text = &o.addComponent<UiText>();
    text->setFontSize(48);
    text->setAlignment(TextAnchor::MiddleCenter);
    text->setColor(kInk);
  }

  // Owned by the world. A test that destroys its object must not use this pointer afterwards.
  UiText* text = nullptr;
};

TEST_F(GlTextTest, AGlyphCoversThePixelsWhereItStandsAndNoOthers) {
  text->setText("I");
  world.step(kFrame);
  const Image screen = display();
  const Coverage c = coverage(screen);
  // A capital I at 48 pixels: a stem some 6 pixels wide and 35 high, in the middle.
  EXPECT_GT(c.count, 6 * 30);
  // With the line above, this brackets the nominal 6 * 35 = 210 pixels between 180 and 342,
  // leaving room for soft edges.
  EXPECT_LT(c.count, 9 * 38);
  EXPECT_GE(c.xMin, 27);
  EXPECT_LE(c.xMax, 37);
  EXPECT_GE(c.yMin, 12);
  EXPECT_LE(c.yMax, 52);
  EXPECT_TRUE(pixelIs(screen, (c.xMin + c.xMax) / 2, (c.yMin + c.yMax) / 2, kInk));
  // This point and the next lie 22 pixels to either side of the centre column 32, well clear of
  // the stem.
  EXPECT_TRUE(pixelIs(screen, 10, 32, kBackground));
  EXPECT_TRUE(pixelIs(screen, 54, 32, kBackground));
}

TEST_F(GlTextTest, TheOutlineWidensTheGlyphInItsOwnColourAndKeepsItsFace) {
  text->setText("I");
  world.step(kFrame);
  // Measured before the outline is set, as the baseline for everything below.
  const Coverage plain = coverage(display());

  text->setOutlineWidth(1.0f);
  text->setOutlineColor(Color::green());
  world.step(kFrame);
  const Image screen = display();
  const Coverage outlined = coverage(screen);
  // About a ninth of an em all round: some 5 pixels more on each side at 48 pixels per em.
  EXPECT_LE(outlined.xMin, plain.xMin - 3);
  EXPECT_GE(outlined.xMax, plain.xMax + 3);
  // At least three more columns on each side over the glyph's height: for rows 15 to 49 that is 2
  // * 3 * 34 = 204 extra pixels.
  EXPECT_GT(outlined.count, plain.count + 2 * 3 * (plain.yMax - plain.yMin));
  const int midY = (plain.yMin + plain.yMax) / 2;
  EXPECT_TRUE(pixelIs(screen, (plain.xMin + plain.xMax) / 2, midY, kInk));
  // Two pixels left of the plain glyph lies within the outline. The wide tolerance allows for some
  // blending near the edge.
  EXPECT_TRUE(pixelIs(screen, plain.xMin - 2, midY, Color::green(), 24));
  EXPECT_TRUE(pixelIs(screen, 10, 32, kBackground));

  // Back to no outline: the plain glyph again.
  text->setOutlineWidth(0.0f);
  world.step(kFrame);
  EXPECT_EQ(coverage(display()).count, plain.count);
}

TEST_F(GlTextTest, TextOnAWorldCanvasIsDrawnByTheCameraThatSeesIt) {
  world.destroyImmediate(text->sceneObject());
  SceneObject& panel = world.createObject("Panel");
  panel.transform().setPosition({0, 0, 2});
  // Turns canvas units into centimetres: the 200-unit panel is 2 m across, and a font size of 60
  // makes an em of 0.6 m.
  panel.transform().setLocalScale(Vector3::one() * 0.01f);
  panel.addComponent<RectTransform>().setSizeDelta({200, 200});
  panel.addComponent<Canvas>().setRenderMode(RenderMode::WorldSpace);
  SceneObject& o = world.createObject("Label", &panel.transform());
  o.addComponent<RectTransform>().stretch();
  UiText& label = o.addComponent<UiText>();
  label.setText("HH");
  label.setFontSize(60);
  label.setAlignment(TextAnchor::MiddleCenter);
  label.setColor(Color::yellow());
  world.step(kFrame);
  const Image screen = display();
  const Coverage c = coverage(screen);
  EXPECT_GT(c.count, 100);
  EXPECT_LT(c.xMax - c.xMin, 40);  // 1.2 m of text at 2 m: about 38 pixels
  EXPECT_GT(c.xMax - c.xMin, 20);
  EXPECT_TRUE(pixelIs(screen, 2, 2, kBackground));
}

TEST_F(GlTextTest, TheTextComponentIsDrawnAtItsAlignmentOnTheScreen) {
  world.destroyImmediate(text->sceneObject());
  struct Case {
    TextAnchor alignment;
    bool left, top;
  };
  const Case cases[] = {{TextAnchor::UpperLeft, true, true},
                        {TextAnchor::LowerRight, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.alignment));
    SceneObject& o = world.createObject("Label");
    Text& label = o.addComponent<Text>();
    label.setText("<color=red>H</color>");
    label.setFontSize(20);
    label.setAlignment(k.alignment);
    world.step(kFrame);
    const Image screen = display();
    const Coverage c = coverage(screen);
    // Stops here if almost nothing was drawn: an empty box has xMax = -1 and would pass for text
    // on the left.
    ASSERT_GT(c.count, 20);
    // Column and row 32 split the screen. For UpperLeft the whole box must lie left of and above
    // the middle, for LowerRight right of and below it, so a letter that straddles the middle
    // fails either way.
    EXPECT_EQ(c.xMax < 32, k.left);
    EXPECT_EQ(c.xMin >= 32, !k.left);
    EXPECT_EQ(c.yMin >= 32, k.top);
    EXPECT_EQ(c.yMax < 32, !k.top);
    // The markup colours the letter and is not itself drawn.
    EXPECT_LT(c.xMax - c.xMin, 16);
    bool red = false;
    for (int y = c.yMin; y <= c.yMax; ++y) {
      // One fully red pixel is enough, since the letter's edges are blended with the background.
      for (int x = c.xMin; x <= c.xMax; ++x) red = red || pixelIs(screen, x, y, Color::red());
    }
    EXPECT_TRUE(red);
    // Removed so that the next case starts from an empty screen.
    world.destroyImmediate(o);
  }
}

}  // namespace
}  // namespace engine::test
