#include <functional>

#include "engine/render/gui_draw_list.h"
#include "engine/ui/gui.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

constexpr Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};

class GuiProbe : public Component {
 public:
  std::function<void(World&)> pass;

  void onGUI() override {
    if (pass) pass(world());
  }
};

// A camera clears a render texture of the display's size; the frame's GUI is then drawn over it.
class GlGuiTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    target = &world.createAsset<RenderTexture>(kSize, kSize, 0);
    ASSERT_TRUE(target->create());
    addCamera("Camera", {0, 0, -5}, kBackground).setTargetTexture(*target);
    probe = &world.createObject("gui").addComponent<GuiProbe>();
  }

  // One frame, its GUI drawn into the texture; the picture read back.
  Image frame() {
    world.step(kFrame);
    EXPECT_TRUE(backend().drawGui(world.service<GuiDrawList>(), *target));
    Image image;
    EXPECT_TRUE(renderer->readTexture(*target, image));
    return image;
  }

  // A GUI pixel: rows counted from the top.
  static ::testing::AssertionResult guiPixelIs(const Image& image, int x, int y, Color expected) {
    return pixelIs(image, x, image.height - 1 - y, expected);
  }

  RenderTexture* target = nullptr;
  GuiProbe* probe = nullptr;
};

TEST_F(GlGuiTest, ARepeatButtonShowsItsTextureAtItsRectFromTheTopLeft) {
  // 16 x 8 texels: red top left, green top right, blue bottom left, yellow bottom right.
  Texture2D& picker = world.createAsset<Texture2D>(16, 8);
  picker.setFilterMode(FilterMode::Point);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool top = y >= 4, left = x < 8;
      picker.setPixel(
          x, y,
          top ? (left ? Color::red() : Color::green()) : (left ? Color::blue() : Color::yellow()));
    }
  }
  picker.apply();
  const Rect rect{8.0f, 4.0f, 24.0f, 16.0f};
  bool held = true;
  probe->pass = [&](World& w) {
    held = Gui::repeatButton(w, rect, GuiContent(picker), Gui::skin(w).label);
  };
  const Image image = frame();
  EXPECT_FALSE(held);

  // The label style's padding puts the image's top-left texel at (x + left, y + top).
  const RectOffset& pad = Gui::skin(world).label.padding;
  const int x0 = 8 + pad.left, y0 = 4 + pad.top;
  const struct {
    int x, y;
    Color expected;
  } pixels[] = {
      {x0, y0, Color::red()},
      {x0 + 7, y0 + 3, Color::red()},
      {x0 + 8, y0, Color::green()},
      {x0 + 15, y0 + 3, Color::green()},
      {x0, y0 + 4, Color::blue()},
      {x0 + 7, y0 + 7, Color::blue()},
      {x0 + 8, y0 + 4, Color::yellow()},
      {x0 + 15, y0 + 7, Color::yellow()},
      // Around it the camera's picture is untouched.
      {x0 - 1, y0, kBackground},
      {x0, y0 - 1, kBackground},
      {x0 + 16, y0 + 7, kBackground},
      {x0 + 15, y0 + 8, kBackground},
      {kSize - 1, kSize - 1, kBackground},
  };
  for (const auto& p : pixels) {
    EXPECT_TRUE(guiPixelIs(image, p.x, p.y, p.expected)) << "GUI pixel " << p.x << ", " << p.y;
  }
}

TEST_F(GlGuiTest, AButtonFillsItsRectBehindItsLabel) {
  GuiStyle style = Gui::skin(world).button;
  style.normal.background = Color::blue();
  style.normal.textColor = Color::white();
  probe->pass = [&](World& w) { Gui::button(w, {4, 40, 56, 20}, "", style); };
  const Image image = frame();
  EXPECT_TRUE(guiPixelIs(image, 4, 40, Color::blue()));
  EXPECT_TRUE(guiPixelIs(image, 59, 59, Color::blue()));
  EXPECT_TRUE(guiPixelIs(image, 3, 40, kBackground));
  EXPECT_TRUE(guiPixelIs(image, 4, 39, kBackground));
  EXPECT_TRUE(guiPixelIs(image, 60, 59, kBackground));
  EXPECT_TRUE(guiPixelIs(image, 4, 60, kBackground));
}

// Counts the pixels brighter than the background in a GUI rectangle.
int litPixels(const Image& image, int x0, int y0, int x1, int y1) {
  int lit = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Color32 c = image.at(x, image.height - 1 - y);
      if (c.r > 64 || c.g > 64 || c.b > 64) ++lit;
    }
  }
  return lit;
}

TEST_F(GlGuiTest, TextLabelsAreDrawnWithTheBuiltInFontAndCutAtTheirRect) {
  GuiStyle style = Gui::skin(world).label;
  style.padding = {};
  style.wordWrap = false;
  const Rect rect{4, 10, 30, 16};
  probe->pass = [&](World& w) { Gui::label(w, rect, "MMMMMMMMMMMMMMMMMMMM", style); };
  const Image image = frame();
  // Glyphs cover part of the label; a line much wider than it stops at its right edge.
  EXPECT_GT(litPixels(image, 4, 10, 34, 26), 30);
  EXPECT_EQ(litPixels(image, 34, 0, kSize, kSize), 0);
  EXPECT_EQ(litPixels(image, 0, 0, 4, kSize), 0);
  EXPECT_EQ(litPixels(image, 0, 26, kSize, kSize), 0);
  EXPECT_FALSE(log.containsSubstring("GUI"));
}

TEST_F(GlGuiTest, NothingIsDrawnWhileDrawingIsOff) {
  ASSERT_TRUE(guiPixelIs(frame(), 10, 10, kBackground));
  GuiStyle style;
  style.normal.background = style.hover.background = Color::red();
  probe->pass = [&](World& w) { Gui::label(w, {0, 0, kSize, kSize}, "", style); };
  backend().setDrawing(false);
  const Image image = frame();
  EXPECT_TRUE(guiPixelIs(image, 10, 10, kBackground));
  backend().setDrawing(true);
  EXPECT_TRUE(guiPixelIs(frame(), 10, 10, Color::red()));
}

}  // namespace
}  // namespace engine::test
