/*
 * Pins one rectangle, spanning x 1 to 4 and y 2 to 6, against its derived values, point
 * containment and overlap.
 */
#include "engine/math/rect.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RectTest, EdgesContainsAndOverlaps) {
  const Rect r = Rect::minMaxRect(1, 2, 4, 6);
  EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(r.xMax(), 4.0f);
  EXPECT_EQ(r.yMax(), 6.0f);
  EXPECT_EQ(r.center(), (Vector2{2.5f, 4}));
  EXPECT_EQ(r.size(), (Vector2{3, 4}));
  EXPECT_EQ(r.position(), (Vector2{1, 2}));

  struct PointCase {
    Vector2 p;
    bool inside;
  };
  // The minimum edges are inside and the maximum edges outside: x = 1 with y = 2 passes, while x =
  // 4 or y = 6 fails.
  const PointCase points[] = {
      {{2, 3}, true}, {{1, 2}, true}, {{4, 3}, false}, {{2, 6}, false}, {{0.9f, 3}, false}};
  for (const auto& c : points) {
    EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
  }

  struct OverlapCase {
    Rect other;
    bool overlaps;
  };
  const OverlapCase others[] = {{{3, 5, 2, 2}, true},
                                {{4, 2, 1, 1}, false},  // touches the right edge
                                {{1, 6, 3, 1}, false},  // touches the top edge
                                {{0, 0, 10, 10}, true},
                                {{5, 2, 1, 1}, false}};
  for (const auto& c : others) {
    EXPECT_EQ(r.overlaps(c.other), c.overlaps) << c.other.x << ", " << c.other.y;
    // Swapping the operands must give the same answer.
    EXPECT_EQ(c.other.overlaps(r), c.overlaps);
  }
}

}  // namespace
}  // namespace engine
