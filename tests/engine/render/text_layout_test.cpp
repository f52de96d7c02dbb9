/*
 * Checks how text is measured and laid out into glyph quads, using the real fonts of a world's
 * Fonts service. The fixture holds one TextStyle that tests change between calls, so each result
 * depends on the settings made just before it. Expected values are mostly ratios and sums of other
 * measurements, which keeps them independent of the exact glyph widths. Later tests follow the
 * quads into the geometry, the glyph fields into the atlas, and font loading failures into the
 * log.
 */
#include "engine/render/text_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/logger.h"
#include "engine/core/world.h"
#include "engine/render/font.h"
#include "engine/render/fonts.h"
#include "engine/render/ui_geometry.h"

namespace engine::test {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  // Runs before each test. A fatal failure here makes GoogleTest skip the test body, so the tests
  // can use both fonts without checking them. Wrapping starts off, so widths are those of unbroken
  // lines.
  void SetUp() override {
    style.font = fonts.defaultFont();
    style.boldFont = fonts.boldFont();
    ASSERT_NE(style.font, nullptr) << "the DejaVu fonts are not installed";
    ASSERT_NE(style.boldFont, nullptr);
    style.size = 20.0f;
    style.wrap = false;
  }

  TextMetrics measure(const std::string& text) { return layout.measure(text, style); }
  float width(const std::string& text) { return measure(text).width; }

  // The box around the quads of `text` laid out in `rect`.
  Bounds quads(const std::string& text, const Rect& rect) {
    UiGeometry g;
    layout.layout(text, style, rect, 0.0f, &g);
    Bounds b;
    // bounds() reports whether there were any quads, so a text that drew nothing fails here with
    // its own words in the message.
    EXPECT_TRUE(g.bounds(b)) << text;
    return b;
  }

  // Declared first because the log capture and the fonts reference below are both initialised from
  // it.
  World world;
  LogCapture log{world.logger()};
  Fonts& fonts = world.service<Fonts>();
  TextLayout layout;
  TextStyle style;
};

TEST_F(TextLayoutTest, WidthFollowsTheAdvancesAndScalesWithTheSize) {
  const float abc = width("abc");
  EXPECT_GT(abc, 0.0f);
  EXPECT_GT(width("W"), 2.0f * width("i"));
  style.size = 40.0f;
  // Doubling the size from 20 to 40 doubles the width, so advances scale in proportion to the
  // size.
  EXPECT_NEAR(width("abc"), 2.0f * abc, 1e-3f);
  style.size = 20.0f;
  // Trailing spaces take no room; leading ones do.
  EXPECT_FLOAT_EQ(width("abc   "), abc);
  // Two leading spaces must add more than 0.4 of the size, which is 8 units at size 20.
  EXPECT_GT(width("  abc"), abc + 0.4f * style.size);
  // Kerned pairs sit closer than their letters apart.
  EXPECT_LT(width("AV"), width("A") + width("V") - 0.01f * style.size);
}

TEST_F(TextLayoutTest, LinesStackAtTheFontsLineHeight) {
  const TextMetrics one = measure("ab");
  EXPECT_EQ(one.lineCount, 1);
  EXPECT_NEAR(one.height, style.font->lineHeight() * style.size, 1e-4f);
  // The carriage return and line feed together make one break; counted separately they would give
  // three lines.
  const TextMetrics two = measure("ab\r\nlonger line");
  EXPECT_EQ(two.lineCount, 2);
  EXPECT_NEAR(two.height, 2.0f * one.height, 1e-4f);
  EXPECT_FLOAT_EQ(two.width, width("longer line"));
  // Two letters in the first line, then six and four in the second.
  EXPECT_EQ(two.glyphCount, 12);  // spaces and line breaks draw nothing
  // A line with a larger size is as tall as that size needs.
  EXPECT_NEAR(measure("a\n<size=40>b</size>").height, 3.0f * one.height, 1e-3f);
  // Empty text still has one line, but no width and no glyphs.
  const TextMetrics empty = measure("");
  EXPECT_EQ(empty.lineCount, 1);
  EXPECT_EQ(empty.glyphCount, 0);
  EXPECT_EQ(empty.width, 0.0f);
}

TEST_F(TextLayoutTest, RichTextTagsStyleTheTextAndUnknownOnesAreShown) {
  struct Case {
    const char* text;
    const char* plain;  // what it measures as
  };
  const Case same[] = {
      {"<color=red>abc</color>", "abc"},
      {"<color=#00ff0080>abc</color>", "abc"},
      {"<i>abc</i>", "abc"},
      {"a<color=#zz0000>b", "a<color=#zz0000>b"},  // not a colour: shown as written
      {"a<unknown>b", "a<unknown>b"},
      {"a<b", "a<b"},
  };
  for (const Case& c : same) {
    SCOPED_TRACE(c.text);
    // The tagged text is measured with rich text on and its plain form with it off. A rejected tag
    // therefore has to be as wide as its own characters, brackets included.
    style.richText = true;
    const float rich = width(c.text);
    style.richText = false;
    EXPECT_FLOAT_EQ(rich, width(c.plain));
  }
  style.richText = true;
  EXPECT_GT(width("<b>abc</b>"), width("abc"));  // the bold face is wider
  // The closing tag returns to the regular face, and no kerning applies between the two runs, so
  // their widths simply add up.
  EXPECT_FLOAT_EQ(width("<b>abc</b>abc"), width("<b>abc</b>") + width("abc"));
  const float small = width("a");
  EXPECT_NEAR(width("<size=40>a</size>"), 2.0f * small, 1e-3f);
  style.richText = false;
  // With rich text off the tags are ordinary characters: 3 + 1 + 4 = 8 glyphs.
  EXPECT_EQ(measure("<b>x</b>").glyphCount, 8);

  // Tagged colours reach the glyphs' vertices; the rest keep the text's colour.
  style.richText = true;
  style.color = Color::white();
  UiGeometry g;
  layout.layout("a<color=#ff000080>b</color>c", style, {0, 0, 200, 50}, 0.0f, &g);
  // Fatal, as the checks below index up to vertex 8. Each quad has four vertices, so a, b and c
  // start at 0, 4 and 8; the tag's alpha of 80 in hex arrives as 128.
  ASSERT_EQ(g.quadCount(), 3u);
  const auto& v = g.vertices();
  EXPECT_EQ(v[0].color, (Color32{255, 255, 255, 255}));
  EXPECT_EQ(v[4].color, (Color32{255, 0, 0, 128}));
  EXPECT_EQ(v[8].color, (Color32{255, 255, 255, 255}));
}

TEST_F(TextLayoutTest, Utf8DecodesToCharactersAndMalformedBytesToOneReplacementEach) {
  EXPECT_EQ(measure("Привет").glyphCount, 6);
  // The literal is split because a hex escape takes as many hex digits as follow, and the b would
  // be read as part of it. The invalid byte becomes one glyph between a and b.
  EXPECT_EQ(measure("a\xff"
                    "b")
                .glyphCount,
            3);
  // A sequence that starts as three bytes but ends after two gives one glyph for the whole
  // sequence, not one per byte.
  EXPECT_EQ(measure("\xe2\x82").glyphCount, 1);  // cut short
  EXPECT_EQ(measure("\xc0\xaf").glyphCount, 1);  // overlong
}

TEST_F(TextLayoutTest, WrappingBreaksAtTheLastSpaceThatFitsAndSplitsLongWords) {
  style.wrap = true;
  const float full = width("hello world");
  style.wrap = false;
  const float hello = width("hello"), world_ = width("world");
  style.wrap = true;
  // The small slack keeps rounding from breaking a line that fits exactly.
  const TextMetrics fits = layout.measure("hello world", style, full + 0.01f);
  EXPECT_EQ(fits.lineCount, 1);
  const TextMetrics wrapped = layout.measure("hello world", style, full - 1.0f);
  EXPECT_EQ(wrapped.lineCount, 2);
  // The space at the break takes no room, so the block is as wide as its wider word.
  EXPECT_FLOAT_EQ(wrapped.width, std::max(hello, world_));
  // A word with no spaces is split between letters when it is too long. Ten letters at about four
  // per line make three lines, and the glyph count shows that none is lost.
  const TextMetrics split = layout.measure("abcdefghij", style, width("abcd") + 0.01f);
  EXPECT_EQ(split.lineCount, 3);
  EXPECT_EQ(split.glyphCount, 10);
  style.wrap = false;
  // With wrapping off, even a limit of 1 unit is ignored.
  EXPECT_EQ(layout.measure("hello world", style, 1.0f).lineCount, 1);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInItsRectangle) {
  const Rect rect{100, 50, 200, 100};
  // At size 20 this is 4 units. Quads reach past the letters by the spread, so their edges can't
  // match the rectangle's exactly.
  const float pad = 0.2f * style.size;  // the glyph fields' spread around each glyph
  struct Case {
    TextAnchor anchor;
    int column, row;  // 0 left/top, 1 centre, 2 right/bottom
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},  {TextAnchor::MiddleCenter, 1, 1},
      {TextAnchor::LowerRight, 2, 2}, {TextAnchor::UpperRight, 2, 0},
      {TextAnchor::LowerLeft, 0, 2},  {TextAnchor::MiddleLeft, 0, 1},
  };
  const float textHeight = measure("Hab").height;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    style.alignment = c.anchor;
    const Bounds b = quads("Hab", rect);
    const float left = b.min().x, middle = b.center.x, right = b.max().x;
    switch (c.column) {
      case 0:
        EXPECT_NEAR(left, rect.xMin(), pad);
        break;
      case 1:
        EXPECT_NEAR(middle, rect.center().x, 1.0f);
        break;
      default:
        EXPECT_NEAR(right, rect.xMax(), pad);
        break;
    }
    // The block's top is the rectangle's top, middle or bottom plus the block's height.
    const float top = c.row == 0   ? rect.yMax()
                      : c.row == 1 ? rect.center().y + textHeight * 0.5f
                                   : rect.yMin() + textHeight;
    // The y axis points up, so the top is the maximum. For the upper anchors the block starts at y
    // = 150, and the quads' top must lie between 144 and 154: above it by no more than the spread,
    // below it by the gap over the capitals.
    EXPECT_LT(b.max().y, top + pad);
    EXPECT_GT(b.max().y, top - 0.3f * style.size);
  }
}

TEST_F(TextLayoutTest, EachCharacterIsRenderedIntoTheAtlasOnce) {
  GlyphAtlas& atlas = fonts.atlas();
  // The count is taken before any text is laid out here, so the next measurement has to add the
  // letter itself.
  const std::size_t before = style.font->glyphCount();
  layout.measure("qqq", style);
  // Three equal letters add one glyph. Measuring alone is enough to render it, without any
  // geometry.
  EXPECT_EQ(style.font->glyphCount(), before + 1);
  const auto version = atlas.version();
  layout.measure("q q", style);
  // The letter is already there and a space has nothing to draw, so the atlas version stays the
  // same.
  EXPECT_EQ(atlas.version(), version);
  const Glyph& q = style.font->glyph('q');
  ASSERT_TRUE(q.visible);
  // Its field in the atlas: 128 on the outline, so the middle row has both sides of it.
  int inside = 0, outside = 0;
  const int row = static_cast<int>(q.texels.y + q.texels.height * 0.6f);
  for (int x = static_cast<int>(q.texels.x); x < static_cast<int>(q.texels.xMax()); ++x) {
    // The atlas holds one byte per texel, row after row, so a texel sits at row * width + x.
    const std::uint8_t v =
        atlas.pixels()[static_cast<std::size_t>(row) * atlas.width() + static_cast<std::size_t>(x)];
    (v > 128 ? inside : outside) += 1;
  }
  EXPECT_GT(inside, 2);
  // The field extends kSpread texels beyond the letter on both sides, which gives about twice that
  // many outside; the 2 allows for rounding at the edges.
  EXPECT_GT(outside, 2 * GlyphAtlas::kSpread - 2);
  EXPECT_FALSE(style.font->glyph(' ').visible);
}

TEST_F(TextLayoutTest, AFontThatCannotBeReadIsReportedOnceAndLaysOutNothing) {
  EXPECT_EQ(fonts.load("/nonexistent/font.ttf"), nullptr);
  // The second load of the same path fails as well but must not log again, so the error count
  // below stays at 1.
  EXPECT_EQ(fonts.load("/nonexistent/font.ttf"), nullptr);
  int errors = 0;
  for (const auto& line : log.lines()) errors += line.level == LogLevel::Error ? 1 : 0;
  EXPECT_EQ(errors, 1);
  // A null font is allowed in a style: measuring returns zero glyphs.
  style.font = nullptr;
  EXPECT_EQ(measure("abc").glyphCount, 0);
}

}  // namespace
}  // namespace engine::test
