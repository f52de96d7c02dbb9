/*
 * Checks the static penetration query, which takes two colliders with a pose for each and returns
 * whether they overlap, plus the direction and distance that move the first one clear. The
 * colliders supply shape and scale, while the passed poses replace their own.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::test {
namespace {

TEST_F(PhysicsTest, ComputePenetrationGivesTheShortestSeparation) {
  // Colliders live far away: only the poses passed in count.
  BoxCollider& a = box("a", {100, 0, 0});
  BoxCollider& b = box("b", {-100, 0, 0}, {2, 2, 2});
  SphereCollider& s = object("s", {0, 100, 0}).addComponent<SphereCollider>();

  struct Case {
    const char* name;
    const Collider* other;
    Vector3 otherPos;
    Quaternion otherRot;
    bool overlaps;
    Vector3 direction;  // for a, away from the other
    float distance;
  };
  const Quaternion id = Quaternion::identity();
  // Box a reaches 0.5 from its center and b reaches 1, so they touch at 1.5: an offset of 1.25
  // overlaps by 0.25. In the y case x overlaps by 1.4 but y only by 0.1, so y wins. The rotated
  // box is apart along the diagonal, 1.84 against 0.71 + 1, although the axis-aligned bounds
  // intersect.
  const Case cases[] = {
      {"boxes overlapping along x", &b, {1.25f, 0, 0}, id, true, {-1, 0, 0}, 0.25f},
      {"boxes overlapping along y", &b, {0.1f, -1.4f, 0}, id, true, {0, 1, 0}, 0.1f},
      {"boxes apart", &b, {3, 0, 0}, id, false, {}, 0},
      {"rotated box apart", &b, {1.3f, 0, 1.3f}, Quaternion::euler(0, 45, 0), false, {}, 0},
      {"box into sphere", &s, {0, 0, 0.8f}, id, true, {0, 0, -1}, 0.2f},
      {"sphere apart", &s, {0, 0, 1.1f}, id, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 direction;
    float distance = -1;
    const bool overlaps = Physics::computePenetration(a, {0, 0, 0}, id, *c.other, c.otherPos,
                                                      c.otherRot, direction, distance);
    ASSERT_EQ(overlaps, c.overlaps);
    // Direction and distance are compared only for overlaps.
    if (!overlaps) continue;
    EXPECT_TRUE(approximatelyEqual(direction, c.direction, 1e-3f)) << direction.toString();
    EXPECT_NEAR(distance, c.distance, 2e-3f);
  }
}

TEST_F(PhysicsTest, ComputePenetrationWorksForDisabledCollidersWithTheirScale) {
  BoxCollider& a = box("a", {0, 0, 0});
  BoxCollider& b = box("b", {0, 0, 0});
  b.transform().setLocalScale({3, 1, 1});
  // No frame or syncTransforms call follows the scaling, so the query itself must take the scale
  // into account.
  b.setEnabled(false);
  Vector3 direction;
  float distance = 0;
  // b is 3 wide: at x = 1.75 it reaches x = 0.25 and overlaps a by 0.25.
  ASSERT_TRUE(Physics::computePenetration(a, {0, 0, 0}, Quaternion::identity(), b, {1.75f, 0, 0},
                                          Quaternion::identity(), direction, distance));
  EXPECT_NEAR(distance, 0.25f, 2e-3f);
  EXPECT_TRUE(approximatelyEqual(direction, {-1, 0, 0}, 1e-3f));
}

}  // namespace
}  // namespace engine::test
