/*
 * Checks how UI quads are packed: four vertices apiece, grouped into batches by texture, with
 * bounds around them and glyphs copied from one geometry into another. The geometry is filled and
 * read back directly, so no world or frame is needed.
 */
#include "engine/render/ui_geometry.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

constexpr Rect kUv{0, 0, 1, 1};
constexpr Color32 kWhite{255, 255, 255, 255};

TEST(UiGeometryTest, QuadsShareABatchUntilAnImageWantsAnotherTexture) {
  Texture a, b;
  UiGeometry g;
  g.addGlyph({0, 0, 1, 1}, 0, {0, 0, 4, 4}, {kWhite, kWhite, 0.0f});  // glyphs fit any batch
  g.addImage({0, 0, 2, 2}, 0, kUv, kWhite, &a);
  g.addGlyph({0, 0, 1, 1}, 0, {0, 0, 4, 4}, {kWhite, kWhite, 0.0f});
  g.addImage({0, 0, 2, 2}, 0, kUv, kWhite, &a);
  g.addImage({0, 0, 2, 2}, 0, kUv, kWhite, &b);
  g.addImage({0, 0, 2, 2}, 0, kUv, kWhite, nullptr);
  // The first glyph opens a batch that image a then claims, and the next two quads join it, making
  // four. Image b starts the second at quad 4, and a null texture counts as different from b.
  ASSERT_EQ(g.batches().size(), 3u);
  EXPECT_EQ(g.batches()[0].texture.get(), &a);
  EXPECT_EQ(g.batches()[0].quadCount, 4u);
  EXPECT_EQ(g.batches()[1].texture.get(), &b);
  EXPECT_EQ(g.batches()[1].firstQuad, 4u);
  EXPECT_EQ(g.batches()[2].texture.get(), nullptr);
  EXPECT_EQ(g.quadCount(), 6u);
}

TEST(UiGeometryTest, GlyphsTakeTheirAtlasRowsTopDownAndBoundsCoverEveryQuad) {
  UiGeometry g;
  g.addGlyph({10, 20, 5, 8}, 0, {100, 40, 6, 9}, {kWhite, kWhite, 0.5f});
  g.addImage({-4, 2, 2, 2}, 0, kUv, kWhite, nullptr);
  const auto& v = g.vertices();
  // Corners: bottom left, top left, top right, bottom right.
  EXPECT_EQ(v[0].uv.y, 49.0f);
  // The top edge reads row 40 and the bottom one 40 + 9 = 49.
  EXPECT_EQ(v[1].uv.y, 40.0f);
  EXPECT_EQ(v[2].uv.x, 106.0f);
  EXPECT_EQ(v[0].glyph, 1.0f);
  EXPECT_EQ(v[0].outline, 0.5f);
  EXPECT_EQ(v[4].glyph, 0.0f);
  Bounds b;
  ASSERT_TRUE(g.bounds(b));
  EXPECT_EQ(b.min().x, -4.0f);
  // The glyph reaches 20 + 8; the image only 4.
  EXPECT_EQ(b.max().y, 28.0f);
  g.clear();
  EXPECT_FALSE(g.bounds(b));
  EXPECT_TRUE(g.batches().empty());
}

TEST(UiGeometryTest, AppendedGlyphsScaleTheirAlpha) {
  UiGeometry text;
  text.addGlyph({0, 0, 1, 1}, 0, {0, 0, 1, 1}, {{10, 20, 30, 200}, {0, 0, 0, 100}, 0.2f});
  UiGeometry canvas;
  Texture t;
  canvas.addImage({0, 0, 9, 9}, 0, kUv, kWhite, &t);
  canvas.appendGlyphs(text, 0.5f);
  ASSERT_EQ(canvas.quadCount(), 2u);
  EXPECT_EQ(canvas.batches().size(), 1u);
  // Vertex 4 starts the appended quad: alpha 200 x 0.5 = 100, colour channels untouched.
  EXPECT_EQ(canvas.vertices()[4].color, (Color32{10, 20, 30, 100}));
  EXPECT_EQ(canvas.vertices()[4].outlineColor.a, 50);
}

}  // namespace
}  // namespace engine::test
