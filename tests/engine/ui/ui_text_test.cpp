/*
 * Checks how a text element measures itself, breaks into lines and supplies glyph quads to its
 * canvas as its string, font size, outline, group alpha and rectangle change. The fixture puts one
 * text on one canvas; a test changes a property, runs a frame, often through quads(), and then
 * reads the canvas geometry. Preferred width and outline width are instead read back straight
 * after the setter, with no frame between.
 */
#include "engine/ui/ui_text.h"

#include <limits>

#include "ui_test_support.h"

namespace engine::test {
namespace {

class UiTextTest : public UiTest {
 protected:
  UiTextTest() {
    text.getComponent<RectTransform>()->setSizeDelta({300, 100});
    text.setFontSize(20);
  }

  // The text's quads in the canvas after a frame.
  std::size_t quads() {
    world.step(kFrame);
    return canvas.geometry().quadCount();
  }

  // Must be declared before text, whose initializer takes this canvas's transform as its parent.
  Canvas& canvas = worldCanvas("Panel", {400, 200});
  UiText& text = element("Info", canvas.transform()).sceneObject().addComponent<UiText>();
};

TEST_F(UiTextTest, MeasuresItsPreferredSizeInCanvasUnits) {
  text.setText("PHASE: coherent");
  const float width = text.preferredWidth();
  EXPECT_GT(width, 5.0f * 20.0f);
  text.setFontSize(40);
  EXPECT_NEAR(text.preferredWidth(), 2.0f * width, 1e-3f);
  text.setFontSize(20);
  world.step(kFrame);
  const float oneLine = text.preferredHeight();
  // In a rectangle narrower than the text, the words go onto two lines.
  text.getComponent<RectTransform>()->setSizeDelta({width * 0.7f, 100});
  // Seven tenths of the width breaks the line at its only space, giving one word per line.
  world.step(kFrame);
  EXPECT_NEAR(text.preferredHeight(), 2.0f * oneLine, 1e-3f);
  EXPECT_EQ(text.metrics().lineCount, 2);
}

TEST_F(UiTextTest, TheLayoutFollowsEveryChangeOfTextAndLook) {
  text.setText("PHASE: coherent\nSTEP: 3\nSHINE: 35%\nDIST:0.20");
  // Spaces and line breaks get no quad: 14 + 6 + 9 + 9 visible characters make 38.
  EXPECT_EQ(quads(), 38u);
  text.setText("STEP: 10");
  EXPECT_EQ(quads(), 7u);
  EXPECT_EQ(text.metrics().lineCount, 1);

  text.setOutlineWidth(0.2f);
  text.setOutlineColor(Color::red());
  quads();
  EXPECT_FLOAT_EQ(canvas.geometry().vertices()[0].outline, 0.2f);
  EXPECT_EQ(canvas.geometry().vertices()[0].outlineColor, (Color32{255, 0, 0, 255}));
  // A fading group reaches the kept layout without laying it out again.
  CanvasGroup& group = canvas.sceneObject().addComponent<CanvasGroup>();
  group.setAlpha(0.5f);
  quads();
  // Half of 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(canvas.geometry().vertices()[0].color.a, 128);
  EXPECT_EQ(canvas.geometry().vertices()[0].outlineColor.a, 128);
  // Moving the rectangle moves the glyphs.
  const float x = canvas.geometry().vertices()[0].position.x;
  text.getComponent<RectTransform>()->setAnchoredPosition({10, 0});
  quads();
  EXPECT_FLOAT_EQ(canvas.geometry().vertices()[0].position.x, x + 10.0f);
}

TEST_F(UiTextTest, OutlineWidthStaysWithinZeroAndOne) {
  // Each pair is the width set and the width expected back; NaN has to come out as 0.
  const float cases[][2] = {{0.2f, 0.2f},
                            {0.05f, 0.05f},
                            {1.5f, 1.0f},
                            {-0.1f, 0.0f},
                            {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) {
    text.setOutlineWidth(c[0]);
    EXPECT_EQ(text.outlineWidth(), c[1]) << c[0];
  }
}

}  // namespace
}  // namespace engine::test
