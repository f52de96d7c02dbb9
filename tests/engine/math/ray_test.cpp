/*
 * Checks that a ray stores a unit direction, which makes the getPoint argument a distance along
 * it.
 */
#include "engine/math/ray.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RayTest, NormalisesDirection) {
  const Ray r{{1, 1, 1}, {0, 0, 10}};
  EXPECT_EQ(r.direction, Vector3::forward());
  EXPECT_EQ(r.getPoint(2.5f), (Vector3{1, 1, 3.5f}));
  EXPECT_EQ(r.getPoint(-1), (Vector3{1, 1, 0}));
}

}  // namespace
}  // namespace engine
