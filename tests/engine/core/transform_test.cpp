#include <gtest/gtest.h>

#include "recorder.h"
#include "tests/support/math_matchers.h"

namespace engine::test {
namespace {

using test_support::nearEach;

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
  EXPECT_TRUE(nearEach(child.transformPoint({0, 0, 1}), {5, 2, 3}));
  EXPECT_TRUE(nearEach(child.inverseTransformPoint({5, 2, 3}), {0, 0, 1}));
  EXPECT_TRUE(nearEach(child.transformDirection({0, 0, 1}), {1, 0, 0}));
  EXPECT_TRUE(nearEach(child.transformVector({0, 0, 1}), {2, 0, 0}));

  parent.setLocalPosition({0, 0, 0});  // cached world values refresh
  EXPECT_TRUE(nearEach(child.position(), {2, 0, 0}));
}

TEST_F(TransformTest, SettingWorldValuesUnderAParent) {
  parent.setLocalPosition({1, 0, 0});
  parent.setLocalRotation(Quaternion::euler(0, 90, 0));
  child.setPosition({1, 0, 5});
  EXPECT_TRUE(nearEach(child.position(), {1, 0, 5}));
  EXPECT_TRUE(nearEach(child.localPosition(), {-5, 0, 0}));
  child.setRotation(Quaternion::identity());
  EXPECT_TRUE(nearEach(child.eulerAngles(), {0, 0, 0}));
  EXPECT_TRUE(nearEach(child.localEulerAngles(), {0, 270, 0}));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessToldOtherwise) {
  Transform& other = world.createObject("other").transform();
  other.setLocalPosition({10, 0, 0});
  other.setLocalScale({2, 2, 2});
  child.setLocalPosition({1, 1, 1});
  child.setParent(&other);
  EXPECT_TRUE(nearEach(child.position(), {1, 1, 1}));
  EXPECT_TRUE(nearEach(child.localPosition(), {-4.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(nearEach(child.lossyScale(), {1, 1, 1}));
  EXPECT_EQ(parent.childCount(), 0);
  EXPECT_EQ(other.getChild(0), &child);

  child.setParent(&parent, false);
  EXPECT_TRUE(nearEach(child.localPosition(), {-4.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(nearEach(child.position(), {-4.5f, 0.5f, 0.5f}));
  child.setParent(nullptr);
  EXPECT_EQ(child.parent(), nullptr);
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
  child.setParent(nullptr);
  child.setEulerAngles({-30, -90, 370});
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
  t.rotate(Vector3{0, 1, 0}, 90, Space::World);
  EXPECT_TRUE(nearEach(t.forward(), {0, -1, 0}));
  EXPECT_TRUE(nearEach(t.up(), {1, 0, 0}));
  t.translate({0, 0, 2});  // along its own forward
  EXPECT_TRUE(nearEach(t.position(), {0, -2, 0}));
}

}  // namespace
}  // namespace engine::test
