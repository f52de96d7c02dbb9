/*
 * Checks axis-aligned boxes stored as a center and half-size extents: how they are built, queried
 * and grown. The tables use a box from -1 to 1 on each axis, so expected values can be worked out
 * by hand. Faces, edges and corners count as part of the box in both contains and intersects.
 */
#include "engine/math/bounds.h"

#include <gtest/gtest.h>

#include "tests/support/math_matchers.h"  // prints the vectors of a failed check

namespace engine {
namespace {

TEST(BoundsShape, ConstructorTakesSize) {
  // The second argument is the full size, so (2, 4, 6) is stored as extents (1, 2, 3).
  Bounds b{{1, 2, 3}, {2, 4, 6}};
  EXPECT_EQ(b.extents, (Vector3{1, 2, 3}));
  EXPECT_EQ(b.size(), (Vector3{2, 4, 6}));
  EXPECT_EQ(b.min(), (Vector3{0, 0, 0}));
  EXPECT_EQ(b.max(), (Vector3{2, 4, 6}));

  // The center is the midpoint and the extents half the span: on x, (-1 + 3) / 2 = 1 and (3 + 1) /
  // 2 = 2.
  b.setMinMax({-1, -1, -1}, {3, 1, 5});
  EXPECT_EQ(b.center, (Vector3{1, 0, 2}));
  EXPECT_EQ(b.extents, (Vector3{2, 1, 3}));

  // The amount is added to the full size, so each face moves out by 1 and the center stays put.
  b.expand(2);
  EXPECT_EQ(b.size(), (Vector3{6, 4, 8}));
  EXPECT_EQ(b.center, (Vector3{1, 0, 2}));
}

TEST(BoundsQueries, ClosestPointAndDistance) {
  const Bounds b{{0, 0, 0}, {2, 2, 2}};
  struct Case {
    Vector3 p, closest;
    float sqrDistance;
    bool inside;
  };
  // The closest point clamps each coordinate to the box. For (3, -4, 0.5) the overshoot is 2 on x
  // and 3 on y, giving 4 + 9 = 13.
  const Case cases[] = {
      {{0.5f, -0.5f, 0.2f}, {0.5f, -0.5f, 0.2f}, 0, true},
      {{1, 1, 1}, {1, 1, 1}, 0, true},  // corner is inside
      {{3, 0, 0}, {1, 0, 0}, 4, false},
      {{3, -4, 0.5f}, {1, -1, 0.5f}, 13, false},
      {{-2, -2, -2}, {-1, -1, -1}, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.closestPoint(c.p), c.closest);
    EXPECT_FLOAT_EQ(b.sqrDistance(c.p), c.sqrDistance);
    EXPECT_EQ(b.contains(c.p), c.inside);
  }
}

TEST(BoundsQueries, IntersectsCountsTouching) {
  const Bounds b{{0, 0, 0}, {2, 2, 2}};
  struct Case {
    Bounds other;
    bool intersects;
  };
  const Case cases[] = {
      {{{0.5f, 0, 0}, {1, 1, 1}}, true},     // overlapping
      {{{2, 0, 0}, {2, 2, 2}}, true},        // shares the x = 1 face
      {{{2, 2, 2}, {2, 2, 2}}, true},        // shares only a corner
      {{{2.001f, 0, 0}, {2, 2, 2}}, false},  // tiny gap on x
      {{{0, 0, -5}, {2, 2, 2}}, false},      // apart on z only
      {{{0, 0, 0}, {10, 10, 10}}, true},     // contains b
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.intersects(c.other), c.intersects) << ::testing::PrintToString(c.other.center);
    EXPECT_EQ(c.other.intersects(b), c.intersects) << "symmetry";
  }
}

TEST(BoundsGrowth, EncapsulatePointsAndBounds) {
  Bounds b{{0, 0, 0}, {2, 2, 2}};
  b.encapsulate(Vector3{0, 0, 0});  // inside: unchanged
  EXPECT_EQ(b, (Bounds{{0, 0, 0}, {2, 2, 2}}));
  b.encapsulate(Vector3{3, 0, 0});
  EXPECT_EQ(b.min(), (Vector3{-1, -1, -1}));
  EXPECT_EQ(b.max(), (Vector3{3, 1, 1}));
  // The added box spans 4 to 6 on y but only -1 to 1 on x, so y grows to 6 while x keeps its
  // earlier 3.
  b.encapsulate(Bounds{{0, 5, 0}, {2, 2, 2}});
  EXPECT_EQ(b.min(), (Vector3{-1, -1, -1}));
  EXPECT_EQ(b.max(), (Vector3{3, 6, 1}));
}

}  // namespace
}  // namespace engine
