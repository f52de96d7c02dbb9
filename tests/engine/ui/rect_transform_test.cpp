/*
 * Checks how a UI rectangle is placed in its parent's: the anchors pick a part of the parent, the
 * size is added to that part's own extent, and pivot and position decide where the result sits.
 * One transform runs through a table of cases.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine::test {
namespace {

TEST(RectTransformTest, PlacesItsRectangleInItsParentsByAnchorsSizePivotAndPosition) {
  const Rect parent{-100, -50, 200, 100};
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, size, pivot, position;
    Rect expected;
  };
  // In the top-right case the anchor is (100, 50), moved by (-5, -5) to (95, 45); a pivot of (1,
  // 1) then takes off the full 30 x 10, giving (65, 35). With a margin, 200 - 20 = 180 wide.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 20}, {0.5f, 0.5f}, {0, 0}, {-20, -10, 40, 20}},
      {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 20}, {0.5f, 0.5f}, {10, -5}, {-10, -15, 40, 20}},
      {"stretched with a margin",
       {0, 0},
       {1, 1},
       {-20, -10},
       {0.5f, 0.5f},
       {0, 0},
       {-90, -45, 180, 90}},
      {"top-right corner, pivot there",
       {1, 1},
       {1, 1},
       {30, 10},
       {1, 1},
       {-5, -5},
       {65, 35, 30, 10}},
      {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {-100, -50, 100, 100}},
      {"bottom strip, pivot at its bottom",
       {0, 0},
       {1, 0},
       {0, 12},
       {0.5f, 0},
       {0, 3},
       {-100, -47, 200, 12}},
      {"negative size reads as none",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {-4, 8},
       {0.5f, 0.5f},
       {0, 0},
       {0, -4, 0, 8}},
  };
  World world;
  RectTransform& r = world.createObject("Element").addComponent<RectTransform>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The transform is reused, so a property left unset here would carry over from the previous
    // case.
    r.setAnchorMin(c.anchorMin);
    r.setAnchorMax(c.anchorMax);
    r.setSizeDelta(c.size);
    r.setPivot(c.pivot);
    r.setAnchoredPosition(c.position);
    const Rect got = r.placeIn(parent);
    EXPECT_FLOAT_EQ(got.x, c.expected.x);
    EXPECT_FLOAT_EQ(got.y, c.expected.y);
    EXPECT_FLOAT_EQ(got.width, c.expected.width);
    EXPECT_FLOAT_EQ(got.height, c.expected.height);
  }
}

}  // namespace
}  // namespace engine::test
