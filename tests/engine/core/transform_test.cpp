/*
 * Checks the transform hierarchy: how local values combine into world values, how world values are
 * turned back into local ones, and how child lists behave as members leave. The fixture tests use
 * one parent and one child, with turns of 90 degrees so that the results can be worked out by
 * hand. Reads are mixed with moves on purpose, since world values and inverses are cached and have
 * to refresh. The last two tests stress sibling order through detaching and destroying.
 */
#include <gtest/gtest.h>

#include "recorder.h"
#include "tests/support/math_matchers.h"

namespace engine::test {
namespace {

using test_support::nearEach;

// Declaration order matters: the world has to exist before the objects, and parent before the
// child created under it.
struct TransformTest : ::testing::Test {
  World world;
  Transform& parent = world.createObject("parent").transform();
  Transform& child = world.createObject("child", &parent).transform();
};

TEST_F(TransformTest, WorldValuesFollowTheParent) {
  parent.setLocalPosition({1, 2, 3});
  parent.setLocalRotation(Quaternion::euler(0, 90, 0));
  parent.setLocalScale({2, 2, 2});
  child.setLocalPosition({0, 0, 1});
  // The parent's +z points along world +x after a 90° turn about y; scale 2 doubles the offset.
  EXPECT_TRUE(nearEach(child.position(), {3, 2, 3}));
  EXPECT_TRUE(nearEach(child.forward(), {1, 0, 0}));
  EXPECT_TRUE(nearEach(child.lossyScale(), {2, 2, 2}));
  // One unit along the child's z becomes 2 after scaling and turns to +x, so (3, 2, 3) moves on to
  // (5, 2, 3).
  EXPECT_TRUE(nearEach(child.transformPoint({0, 0, 1}), {5, 2, 3}));
  EXPECT_TRUE(nearEach(child.inverseTransformPoint({5, 2, 3}), {0, 0, 1}));
  // A direction is only turned and keeps its length; a vector is scaled as well, giving 2. Neither
  // takes in the position.
  EXPECT_TRUE(nearEach(child.transformDirection({0, 0, 1}), {1, 0, 0}));
  EXPECT_TRUE(nearEach(child.transformVector({0, 0, 1}), {2, 0, 0}));

  parent.setLocalPosition({0, 0, 0});  // cached world values refresh
  EXPECT_TRUE(nearEach(child.position(), {2, 0, 0}));
  // and so does the kept inverse, whether the child or only its parent moved
  EXPECT_TRUE(nearEach(child.inverseTransformPoint({2, 0, 0}), {0, 0, 0}));
  parent.setLocalRotation(Quaternion::identity());
  // Only the parent changed, yet the child now sits at (0, 0, 2): its local z of 1 times the scale
  // of 2. That point therefore maps to the child's origin.
  EXPECT_TRUE(nearEach(child.inverseTransformPoint({0, 0, 2}), {0, 0, 0}));
  child.setLocalPosition({0, 0, 0});
  // With the child back at the origin, the same point is 2 units away and is divided by the scale,
  // giving 1.
  EXPECT_TRUE(nearEach(child.inverseTransformPoint({0, 0, 2}), {0, 0, 1}));
}

TEST_F(TransformTest, SettingWorldValuesUnderAParent) {
  parent.setLocalPosition({1, 0, 0});
  parent.setLocalRotation(Quaternion::euler(0, 90, 0));
  child.setPosition({1, 0, 5});
  EXPECT_TRUE(nearEach(child.position(), {1, 0, 5}));
  // The world offset from the parent is (0, 0, 5). Undoing the quarter turn about y takes +z to
  // -x, hence (-5, 0, 0).
  EXPECT_TRUE(nearEach(child.localPosition(), {-5, 0, 0}));
  child.setRotation(Quaternion::identity());
  EXPECT_TRUE(nearEach(child.eulerAngles(), {0, 0, 0}));
  // The child has to cancel its parent's 90 degrees, and -90 reads back as 270.
  EXPECT_TRUE(nearEach(child.localEulerAngles(), {0, 270, 0}));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessToldOtherwise) {
  Transform& other = world.createObject("other").transform();
  other.setLocalPosition({10, 0, 0});
  other.setLocalScale({2, 2, 2});
  child.setLocalPosition({1, 1, 1});
  child.setParent(&other);
  EXPECT_TRUE(nearEach(child.position(), {1, 1, 1}));
  // The world position is kept by solving for the local one: (1 - 10) / 2 = -4.5 on x, and 1 / 2 =
  // 0.5 on y and z.
  EXPECT_TRUE(nearEach(child.localPosition(), {-4.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(nearEach(child.lossyScale(), {1, 1, 1}));
  EXPECT_EQ(parent.childCount(), 0);
  EXPECT_EQ(other.getChild(0), &child);

  // With false the local values are kept and the world pose may jump. This parent is unscaled,
  // unturned and at the origin, so both positions read the same.
  child.setParent(&parent, false);
  EXPECT_TRUE(nearEach(child.localPosition(), {-4.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(nearEach(child.position(), {-4.5f, 0.5f, 0.5f}));
  child.setParent(nullptr);
  EXPECT_EQ(child.parent(), nullptr);
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
  child.setParent(nullptr);
  child.setEulerAngles({-30, -90, 370});
  // Each angle is brought into range by whole turns: -30 + 360 = 330, -90 + 360 = 270 and 370 -
  // 360 = 10. The tolerance is wider because the angles are read back from a rotation.
  EXPECT_TRUE(nearEach(child.eulerAngles(), {330, 270, 10}, 1e-3f));
}

TEST_F(TransformTest, LookAtAndRotate) {
  Transform& t = world.createObject("t").transform();
  t.setPosition({0, 0, 0});
  t.lookAt(Vector3{0, 0, -5});
  EXPECT_TRUE(nearEach(t.forward(), {0, 0, -1}));
  t.rotate({0, 90, 0});  // self space: about its own up
  EXPECT_TRUE(nearEach(t.forward(), {-1, 0, 0}));
  t.setRotation(Quaternion::euler(90, 0, 0));  // forward now points down
  // Forward points straight down the world y axis, so this turn leaves it alone and only swings up
  // from +z to +x. About its own y axis, forward would have moved.
  t.rotate(Vector3{0, 1, 0}, 90, Space::World);
  EXPECT_TRUE(nearEach(t.forward(), {0, -1, 0}));
  EXPECT_TRUE(nearEach(t.up(), {1, 0, 0}));
  t.translate({0, 0, 2});  // along its own forward
  EXPECT_TRUE(nearEach(t.position(), {0, -2, 0}));
}

// Children leave in constant time and the list closes up later: what the hierarchy reports must
// stay in sibling order through any pattern of leaving, rejoining and destroying.
TEST(TransformChildren, KeepSiblingOrderThroughDetachesReparentsAndDestroys) {
  World world;
  Transform& parent = world.createObject("parent").transform();
  Transform& elsewhere = world.createObject("elsewhere").transform();
  std::vector<Transform*> kids;
  for (int i = 0; i < 12; ++i) {
    kids.push_back(&world.createObject("k" + std::to_string(i), &parent).transform());
  }
  // Also a consistency check: while listing the names, it compares each child's index and parent
  // with its place, and the child count with the size of the range.
  auto names = [&parent] {
    std::string out;
    for (int i = 0; i < parent.childCount(); ++i) {
      const Transform* c = parent.getChild(i);
      EXPECT_EQ(c->siblingIndex(), i);
      EXPECT_EQ(c->parent(), &parent);
      out += c->sceneObject().name() + " ";
    }
    EXPECT_EQ(parent.children().size(), static_cast<std::size_t>(parent.childCount()));
    return out;
  };
  // The gaps are made at the front, at the back and in the middle, since each is a different case
  // for closing up the list.
  kids[0]->setParent(&elsewhere);   // the first
  kids[11]->setParent(&elsewhere);  // the last
  kids[5]->setParent(nullptr);
  EXPECT_EQ(names(), "k1 k2 k3 k4 k6 k7 k8 k9 k10 ");
  kids[0]->setParent(&parent);  // rejoins at the end
  // These are removed only when the step below ends its frame. Two neighbouring pairs, k2 with k3
  // and k7 with k8, leave gaps of more than one place.
  world.destroy(kids[2]->sceneObject());
  world.destroy(kids[3]->sceneObject());
  world.destroy(kids[7]->sceneObject());
  world.destroy(kids[8]->sceneObject());
  world.step(1.0f / 72.0f);
  // k0 comes last because rejoining does not give it back its old place.
  EXPECT_EQ(names(), "k1 k4 k6 k9 k10 k0 ");
  EXPECT_EQ(parent.find("k9"), kids[9]);
  EXPECT_EQ(parent.find("k8"), nullptr);
  EXPECT_EQ(elsewhere.childCount(), 1);
  EXPECT_EQ(elsewhere.getChild(0), kids[11]);
  // Moving the parent still reaches every remaining child.
  parent.setPosition({0, 3, 0});
  EXPECT_TRUE(nearEach(kids[10]->position(), {0, 3, 0}));
  // Destroying inside the loop relies on destroy being deferred: the list being walked does not
  // lose its members until the step.
  for (Transform* t : parent.children()) world.destroy(t->sceneObject());
  world.step(1.0f / 72.0f);
  EXPECT_EQ(names(), "");
  // Once the list is empty, a new child gets index 0, so places left by former children are not
  // counted.
  EXPECT_EQ(world.createObject("late", &parent).transform().siblingIndex(), 0);
}

TEST(TransformChildren, DestroyedImmediatelyFromTheBackAndTheFront) {
  World world;
  Transform& parent = world.createObject("parent").transform();
  constexpr int kCount = 64;
  std::vector<SceneObject*> kids;
  for (int i = 0; i < kCount; ++i) kids.push_back(&world.createObject(std::to_string(i), &parent));
  // Every third, from the back, then the rest from the front.
  for (int i = kCount - 1; i >= 0; i -= 3) world.destroyImmediate(*kids[i]);
  // From 63 down to 0 in threes is 63 / 3 + 1 = 22 children destroyed, which leaves 42.
  ASSERT_EQ(parent.childCount(), kCount - 22);
  // Walks the names that should remain. The destroyed numbers are the multiples of 3, so it skips
  // those and expects 1, 2, 4, 5, 7 and so on.
  int expected = 0;
  for (Transform* t : parent.children()) {
    while ((kCount - 1 - expected) % 3 == 0) ++expected;
    EXPECT_EQ(t->sceneObject().name(), std::to_string(expected));
    ++expected;
  }
  for (int i = 0; i < kCount; ++i) {
    // The array still lists the children destroyed in the first pass, so isAlive() keeps them from
    // being destroyed twice.
    if (kids[i]->isAlive()) world.destroyImmediate(*kids[i]);
  }
  EXPECT_EQ(parent.childCount(), 0);
}

}  // namespace
}  // namespace engine::test
