#include <gtest/gtest.h>

#include "recorder.h"

namespace engine::test {
namespace {

void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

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
  expectNear(child.position(), {3, 2, 3});
  expectNear(child.forward(), {1, 0, 0});
  expectNear(child.lossyScale(), {2, 2, 2});
  expectNear(child.transformPoint({0, 0, 1}), {5, 2, 3});
  expectNear(child.inverseTransformPoint({5, 2, 3}), {0, 0, 1});
  expectNear(child.transformDirection({0, 0, 1}), {1, 0, 0});
  expectNear(child.transformVector({0, 0, 1}), {2, 0, 0});

  parent.setLocalPosition({0, 0, 0});  // cached world values refresh
  expectNear(child.position(), {2, 0, 0});
}

TEST_F(TransformTest, SettingWorldValuesUnderAParent) {
  parent.setLocalPosition({1, 0, 0});
  parent.setLocalRotation(Quaternion::euler(0, 90, 0));
  child.setPosition({1, 0, 5});
  expectNear(child.position(), {1, 0, 5});
  expectNear(child.localPosition(), {-5, 0, 0});
  child.setRotation(Quaternion::identity());
  expectNear(child.eulerAngles(), {0, 0, 0});
  expectNear(child.localEulerAngles(), {0, 270, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessToldOtherwise) {
  Transform& other = world.createObject("other").transform();
  other.setLocalPosition({10, 0, 0});
  other.setLocalScale({2, 2, 2});
  child.setLocalPosition({1, 1, 1});
  child.setParent(&other);
  expectNear(child.position(), {1, 1, 1});
  expectNear(child.localPosition(), {-4.5f, 0.5f, 0.5f});
  expectNear(child.lossyScale(), {1, 1, 1});
  EXPECT_EQ(parent.childCount(), 0);
  EXPECT_EQ(other.getChild(0), &child);

  child.setParent(&parent, false);
  expectNear(child.localPosition(), {-4.5f, 0.5f, 0.5f});
  expectNear(child.position(), {-4.5f, 0.5f, 0.5f});
  child.setParent(nullptr);
  EXPECT_EQ(child.parent(), nullptr);
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
  child.setParent(nullptr);
  child.setEulerAngles({-30, -90, 370});
  expectNear(child.eulerAngles(), {330, 270, 10}, 1e-3f);
}

TEST_F(TransformTest, LookAtAndRotate) {
  Transform& t = world.createObject("t").transform();
  t.setPosition({0, 0, 0});
  t.lookAt(Vector3{0, 0, -5});
  expectNear(t.forward(), {0, 0, -1});
  t.rotate({0, 90, 0});  // self space: about its own up
  expectNear(t.forward(), {-1, 0, 0});
  t.setRotation(Quaternion::euler(90, 0, 0));  // forward now points down
  t.rotate(Vector3{0, 1, 0}, 90, Space::World);
  expectNear(t.forward(), {0, -1, 0});
  expectNear(t.up(), {1, 0, 0});
  t.translate({0, 0, 2});  // along its own forward
  expectNear(t.position(), {0, -2, 0});
}

}  // namespace
}  // namespace engine::test
