/*
 * Tests planes stored as a unit normal and a distance, with dot(normal, point) + distance equal to
 * zero on the plane. Construction is checked first, since signed distances, sides, projection and
 * ray hits rely on the normal having length 1 and on the sign of distance.
 */
#include "engine/math/plane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/ray.h"
#include "tests/support/math_matchers.h"

namespace engine {
namespace {

using test_support::near;

TEST(PlaneConstruction, ThreePointsFollowWinding) {
  const Vector3 a{0, 2, 0}, b{0, 2, 1}, c{1, 2, 0};
  // The normal follows cross(b - a, c - a): (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping two points
  // reverses it, and the distance changes sign with it.
  const Plane p{a, b, c};
  EXPECT_TRUE(near(p.normal, Vector3::up(), 1e-5f));
  EXPECT_FLOAT_EQ(p.distance, -2.0f);
  const Plane reversed{a, c, b};
  EXPECT_TRUE(near(reversed.normal, Vector3::down(), 1e-5f));
  EXPECT_FLOAT_EQ(reversed.distance, 2.0f);

  const Plane tilted{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
  EXPECT_NEAR(tilted.normal.magnitude(), 1.0f, 1e-6f);
  for (const Vector3 onPlane : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 1}}) {
    EXPECT_NEAR(tilted.getDistanceToPoint(onPlane), 0.0f, 1e-6f);
  }
}

TEST(PlaneConstruction, NormalIsNormalised) {
  const Plane fromPoint{Vector3{0, 5, 0}, Vector3{3, 4, 5}};
  EXPECT_EQ(fromPoint.normal, Vector3::up());
  EXPECT_FLOAT_EQ(fromPoint.distance, -4.0f);
  // The given distance is kept as passed; it is not divided by the normal's original length of 3.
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
  // A point exactly on the plane has distance 0 and counts as not on the positive side.
  const Case cases[] = {{{5, 5, 5}, 3, true}, {{0, -1, 0}, -3, false}, {{9, 2, -4}, 0, false}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(p.getDistanceToPoint(c.point), c.distance);
    EXPECT_EQ(p.getSide(c.point), c.positive);
    EXPECT_TRUE(near(p.closestPointOnPlane(c.point), {c.point.x, 2, c.point.z}, 1e-5f));
  }
  EXPECT_TRUE(p.sameSide({0, 3, 0}, {7, 10, -1}));
  EXPECT_FALSE(p.sameSide({0, 3, 0}, {0, 1, 0}));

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
  // enter is measured in world units along the normalised direction: (0, -2, 0) from height 5
  // gives 5, not 2.5. The diagonal ray drops 1 / sqrt(2) per unit, hence 5 * sqrt(2). Starting on
  // the plane and running parallel both give 0, so just the return value tells them apart.
  const Case cases[] = {
      {{{0, 5, 0}, {0, -2, 0}}, true, 5},  // straight down, direction normalised
      {{{0, 5, 0}, {0, -1, 1}}, true, 5 * std::sqrt(2.0f)},
      {{{0, 5, 0}, {0, 1, 0}}, false, -5},  // plane behind the origin
      {{{0, -3, 0}, {0, 1, 0}}, true, 3},   // from below
      {{{0, 5, 0}, {1, 0, 0}}, false, 0},   // parallel
      {{{1, 0, 1}, {0, -1, 0}}, true, 0},   // starts on the plane
  };
  for (const auto& c : cases) {
    // A sentinel no row expects, which shows that raycast writes enter on a miss as well.
    float enter = 123.0f;
    EXPECT_EQ(ground.raycast(c.ray, enter), c.hit) << ::testing::PrintToString(c.ray.origin);
    EXPECT_NEAR(enter, c.enter, 1e-5f);
    if (c.hit) {
      EXPECT_NEAR(c.ray.getPoint(enter).y, 0.0f, 1e-5f);
    }
  }
}

}  // namespace
}  // namespace engine
