/*
 * Checks the geometric shapes together: planes, rays, boxes and rectangles. A plane holds a unit
 * normal and a distance, so that dot(normal, point) + distance is the signed distance to a point;
 * raycasts combine this with the unit direction of a ray. Edge rules differ between shapes: boxes
 * include their whole surface, while rectangles leave out their upper edges and don't count
 * touching as overlap.
 */
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/plane.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "math_test_support.h"

namespace engine {
namespace {

using testing_support::near;

TEST(PlaneConstruction, ThreePointsFollowWinding) {
  const Vector3 a{0, 2, 0}, b{0, 2, 1}, c{1, 2, 0};
  // The normal is cross(b - a, c - a) = cross((0, 0, 1), (1, 0, 0)) = (0, 1, 0). The distance is
  // -dot(normal, a) = -2, which makes points on the plane measure 0.
  const Plane p{a, b, c};
  EXPECT_TRUE(near(p.normal, Vector3::up()));
  EXPECT_FLOAT_EQ(p.distance, -2.0f);
  // Swapping two points reverses the winding, which negates both the normal and the distance but
  // describes the same surface.
  const Plane reversed{a, c, b};
  EXPECT_TRUE(near(reversed.normal, Vector3::down()));
  EXPECT_FLOAT_EQ(reversed.distance, 2.0f);

  // The raw cross product is (0, -1, 1) with length √2, so this case fails if the normal isn't
  // scaled to unit length.
  const Plane tilted{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
  EXPECT_NEAR(tilted.normal.magnitude(), 1.0f, 1e-6f);
  for (const Vector3 onPlane : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 1}}) {
    EXPECT_NEAR(tilted.getDistanceToPoint(onPlane), 0.0f, 1e-6f);
  }
}

TEST(PlaneConstruction, NormalIsNormalised) {
  // The normal comes first and the point second. Only the height of the point matters here:
  // -dot((0, 1, 0), (3, 4, 5)) = -4.
  const Plane fromPoint{Vector3{0, 5, 0}, Vector3{3, 4, 5}};
  EXPECT_EQ(fromPoint.normal, Vector3::up());
  EXPECT_FLOAT_EQ(fromPoint.distance, -4.0f);
  // A distance given directly is stored as it is; it isn't divided by the length 3 of the normal
  // passed in.
  const Plane fromDistance{Vector3{0, 0, -3}, 2.0f};
  EXPECT_EQ(fromDistance.normal, Vector3::back());
  EXPECT_FLOAT_EQ(fromDistance.distance, 2.0f);
}

TEST(PlaneQueries, SignedDistanceSidesAndClosestPoint) {
  const Plane p{{0, 2, 0}, {0, 2, 1}, {1, 2, 0}};  // y = 2, normal up
  struct Case {
    Vector3 point;
    float distance;
    bool positive;
  };
  // A point exactly on the plane has distance 0 and doesn't count as being on the positive side.
  const Case cases[] = {{{5, 5, 5}, 3, true}, {{0, -1, 0}, -3, false}, {{9, 2, -4}, 0, false}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(p.getDistanceToPoint(c.point), c.distance);
    EXPECT_EQ(p.getSide(c.point), c.positive);
    EXPECT_TRUE(near(p.closestPointOnPlane(c.point), {c.point.x, 2, c.point.z}));
  }
  EXPECT_TRUE(p.sameSide({0, 3, 0}, {7, 10, -1}));
  EXPECT_FALSE(p.sameSide({0, 3, 0}, {0, 1, 0}));

  // Flipping negates the normal and the distance together, so the surface stays in place and
  // signed distances change sign.
  const Plane f = p.flipped();
  EXPECT_EQ(f.normal, Vector3::down());
  EXPECT_FLOAT_EQ(f.getDistanceToPoint({5, 5, 5}), -3.0f);
}

TEST(PlaneRaycast, HitsInFrontOnly) {
  const Plane ground{Vector3::up(), Vector3::zero()};
  struct Case {
    Ray ray;
    bool hit;
    float enter;
  };
  // enter is measured along the unit direction. For (0, -1, 1) each unit travelled drops 1 / √2,
  // so falling 5 takes 5√2. A plane behind the origin is a miss but still reports its negative
  // distance.
  const Case cases[] = {
      {{{0, 5, 0}, {0, -2, 0}}, true, 5},  // straight down, direction normalised
      {{{0, 5, 0}, {0, -1, 1}}, true, 5 * std::sqrt(2.0f)},
      {{{0, 5, 0}, {0, 1, 0}}, false, -5},  // plane behind the origin
      {{{0, -3, 0}, {0, 1, 0}}, true, 3},   // from below
      {{{0, 5, 0}, {1, 0, 0}}, false, 0},   // parallel
      {{{1, 0, 1}, {0, -1, 0}}, true, 0},   // starts on the plane
  };
  for (const auto& c : cases) {
    // The starting value can't be mistaken for a result, so the check also proves that enter is
    // written on a miss, with 0 for a parallel ray.
    float enter = 123.0f;
    EXPECT_EQ(ground.raycast(c.ray, enter), c.hit) << ::testing::PrintToString(c.ray.origin);
    EXPECT_NEAR(enter, c.enter, 1e-5f);
    if (c.hit) {
      EXPECT_NEAR(c.ray.getPoint(enter).y, 0.0f, 1e-5f);
    }
  }
}

TEST(RayTest, NormalisesDirection) {
  // The direction is shortened to unit length, so getPoint takes real distances: 2.5 moves z from
  // 1 to 3.5, not to 26. Negative distances go behind the origin.
  const Ray r{{1, 1, 1}, {0, 0, 10}};
  EXPECT_EQ(r.direction, Vector3::forward());
  EXPECT_EQ(r.getPoint(2.5f), (Vector3{1, 1, 3.5f}));
  EXPECT_EQ(r.getPoint(-1), (Vector3{1, 1, 0}));
}

TEST(BoundsShape, ConstructorTakesSize) {
  Bounds b{{1, 2, 3}, {2, 4, 6}};
  EXPECT_EQ(b.extents, (Vector3{1, 2, 3}));
  EXPECT_EQ(b.size(), (Vector3{2, 4, 6}));
  EXPECT_EQ(b.min(), (Vector3{0, 0, 0}));
  EXPECT_EQ(b.max(), (Vector3{2, 4, 6}));

  b.setMinMax({-1, -1, -1}, {3, 1, 5});
  EXPECT_EQ(b.center, (Vector3{1, 0, 2}));
  EXPECT_EQ(b.extents, (Vector3{2, 1, 3}));

  // Growth is shared between opposite faces: the x size goes from 4 to 6, one unit on either side.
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
  // The squared distance adds up the overshoot on each axis; (-2, -2, -2) is 1 outside on all
  // three, giving 3. Points inside are their own closest point.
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
  // Boxes meet only if their ranges meet on all three axes, so one gap is enough to separate them.
  // In the z case the ranges are -6 to -4 and -1 to 1.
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
  // Growth moves only the face the point lies beyond, so the center shifts to x = 1 while the
  // minimum stays.
  b.encapsulate(Vector3{3, 0, 0});
  EXPECT_EQ(b.min(), (Vector3{-1, -1, -1}));
  EXPECT_EQ(b.max(), (Vector3{3, 1, 1}));
  b.encapsulate(Bounds{{0, 5, 0}, {2, 2, 2}});
  EXPECT_EQ(b.min(), (Vector3{-1, -1, -1}));
  EXPECT_EQ(b.max(), (Vector3{3, 6, 1}));
}

TEST(RectTest, EdgesContainsAndOverlaps) {
  // Takes the edges, while the Rect constructor takes position and size: 1 to 4 and 2 to 6 become
  // width 3 and height 4.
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
  // The lower edges are inside and the upper ones outside, so rectangles placed side by side never
  // both contain a point on their common edge.
  const PointCase points[] = {
      {{2, 3}, true}, {{1, 2}, true}, {{4, 3}, false}, {{2, 6}, false}, {{0.9f, 3}, false}};
  for (const auto& c : points) {
    EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
  }

  struct OverlapCase {
    Rect other;
    bool overlaps;
  };
  // Overlap needs a shared area. The first case spans 3 to 5 and 5 to 7, sharing a 1 by 1 square
  // with r, while edges that merely meet don't count, in contrast to Bounds.
  const OverlapCase others[] = {{{3, 5, 2, 2}, true},
                                {{4, 2, 1, 1}, false},  // touches the right edge
                                {{1, 6, 3, 1}, false},  // touches the top edge
                                {{0, 0, 10, 10}, true},
                                {{5, 2, 1, 1}, false}};
  for (const auto& c : others) {
    EXPECT_EQ(r.overlaps(c.other), c.overlaps) << c.other.x << ", " << c.other.y;
    EXPECT_EQ(c.other.overlaps(r), c.overlaps);
  }
}

}  // namespace
}  // namespace engine
