/*
 * Checks how the glyph atlas hands out room on its page: blocks stay apart, keep their place and
 * pixels as the page grows, and are refused when they cannot fit.
 */
#include "engine/render/glyph_atlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::test {
namespace {

struct Block {
  int x, y, width, height;
};

// Blocks that only touch do not overlap: one at x = 0, 30 wide, and one at x = 30 give 30 < 30,
// which is false.
bool overlap(const Block& a, const Block& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(GlyphAtlasTest, PlacesNeverOverlapNorMoveWhenThePageGrows) {
  GlyphAtlas atlas;
  std::vector<Block> blocks;
  const int sizes[][2] = {{30, 40}, {12, 12}, {50, 44}, {30, 38}, {8, 20}};
  for (int i = 0; i < 900; ++i) {
    Block b{0, 0, sizes[i % 5][0], sizes[i % 5][1]};
    ASSERT_TRUE(atlas.allocate(b.width, b.height, b.x, b.y)) << i;
    ASSERT_LE(b.x + b.width, atlas.width());
    ASSERT_LE(b.y + b.height, atlas.height());
    // Marks run from 1 to 250 and start over, never 0, so a pixel left blank cannot pass for a
    // written one.
    const std::uint8_t mark = static_cast<std::uint8_t>(1 + i % 250);
    const std::vector<std::uint8_t> fill(static_cast<std::size_t>(b.width * b.height), mark);
    atlas.write(b.x, b.y, b.width, b.height, fill.data(), b.width);
    blocks.push_back(b);
  }
  EXPECT_GT(atlas.height(), GlyphAtlas::kInitialHeight);  // it had to grow
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (std::size_t j = i + 1; j < blocks.size(); ++j) {
      ASSERT_FALSE(overlap(blocks[i], blocks[j])) << i << " and " << j;
    }
    // What was written before the page grew is still where it was put.
    const Block& b = blocks[i];
    const auto at = static_cast<std::size_t>(b.y) * static_cast<std::size_t>(atlas.width()) +
                    static_cast<std::size_t>(b.x);
    EXPECT_EQ(atlas.pixels()[at], static_cast<std::uint8_t>(1 + i % 250)) << i;
  }
}

TEST(GlyphAtlasTest, RefusesBlocksWiderThanThePageAndStopsAtItsLargestSize) {
  GlyphAtlas atlas;
  int x = 0, y = 0;
  EXPECT_FALSE(atlas.allocate(atlas.width() + 1, 10, x, y));
  EXPECT_FALSE(atlas.allocate(0, 10, x, y));
  int placed = 0;
  while (atlas.allocate(500, 500, x, y)) ++placed;
  EXPECT_EQ(atlas.height(), GlyphAtlas::kMaxHeight);
  // Two blocks fit side by side, and each row takes 501 pixels, the block and one spare. A limit
  // of 2048, for example, would give 4 rows and 8 blocks.
  EXPECT_EQ(placed, 2 * (GlyphAtlas::kMaxHeight / 501));
}

TEST(GlyphAtlasTest, WritingChangesTheVersion) {
  GlyphAtlas atlas;
  const auto before = atlas.version();
  const std::uint8_t pixel = 200;
  atlas.write(3, 4, 1, 1, &pixel, 1);
  EXPECT_NE(atlas.version(), before);
  // The pixel at x = 3, y = 4: four full rows, then three more.
  EXPECT_EQ(atlas.pixels()[4 * static_cast<std::size_t>(atlas.width()) + 3], 200);
}

}  // namespace
}  // namespace engine::test
