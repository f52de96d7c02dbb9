/*
 * Samples small hand-made clips onto one transform and compares the pose with values worked out by
 * hand. The fixture holds a world, a clip asset and an object; a test adds keys or curves under a
 * path, then calls sample with a target index, a time and the transform to write. The path serves
 * only to tell the clip's targets apart here, since the test passes the transform itself.
 */
#include "engine/animation/animation_clip.h"

#include <gtest/gtest.h>

#include "animation_test_support.h"

namespace engine::test {
namespace {

class AnimationClipTest : public ::testing::Test {
 protected:
  World world;
  AnimationClip& clip = world.createAsset<AnimationClip>();
  Transform& target = world.createObject("target").transform();
};

TEST_F(AnimationClipTest, PositionKeysAreJoinedByStraightLinesAndClampedAtTheEnds) {
  clip.addPositionKey("", 0.0f, {0, 0, 0});
  clip.addPositionKey("", 2.0f, {4, -2, 0});  // added out of order
  clip.addPositionKey("", 1.0f, {2, 4, 0});
  EXPECT_FLOAT_EQ(clip.length(), 2.0f);

  // A time of 0.25 gives a quarter of (2, 4, 0), which is (0.5, 1, 0); 1.5 is midway between (2,
  // 4, 0) and (4, -2, 0), which is (3, 1, 0).
  const struct {
    float time;
    Vector3 expected;
  } cases[] = {
      {0.25f, {0.5f, 1, 0}}, {1.0f, {2, 4, 0}},  {1.5f, {3, 1, 0}},
      {-1.0f, {0, 0, 0}},    {5.0f, {4, -2, 0}},  // held, not extrapolated
  };
  for (const auto& c : cases) {
    clip.sample(0, c.time, target);
    EXPECT_TRUE(near(target.localPosition(), c.expected)) << "at " << c.time;
  }
}

TEST_F(AnimationClipTest, RotationKeysTurnTheShortWayWhateverTheSignOfTheKey) {
  const Quaternion quarter = Quaternion::angleAxis(90, Vector3::up());
  clip.addRotationKey("", 0, Quaternion::identity());
  // A quaternion and its negation are the same rotation, so this is still a quarter turn. Blending
  // the raw components without matching their signs would go the long way round and miss 45
  // degrees at the middle.
  clip.addRotationKey("", 1, {-quarter.x, -quarter.y, -quarter.z, -quarter.w});
  clip.sample(0, 0.5f, target);
  EXPECT_TRUE(near(target.localRotation(), Quaternion::angleAxis(45, Vector3::up())));
  clip.sample(0, 1, target);
  EXPECT_TRUE(near(target.localRotation(), quarter));
}

TEST_F(AnimationClipTest, OnlyKeyedPropertiesAndComponentsAreWritten) {
  target.setLocalPosition({7, 8, 9});
  target.setLocalRotation(Quaternion::angleAxis(30, Vector3::right()));
  // Component 1 is y, so x and z must keep their 7 and 9.
  clip.setCurve("", ClipProperty::LocalPosition, 1, Curve::linear(0, 0, 1, 1));
  clip.addScaleKey("", 0, {1, 1, 1});
  clip.addScaleKey("", 1, {3, 1, 1});
  clip.sample(0, 0.5f, target);
  EXPECT_TRUE(near(target.localPosition(), {7, 0.5f, 9}));
  EXPECT_TRUE(near(target.localScale(), {2, 1, 1}));
  EXPECT_TRUE(near(target.localRotation(), Quaternion::angleAxis(30, Vector3::right())));
}

TEST_F(AnimationClipTest, CurvesKeepTheirOwnShape) {
  const Curve ease = Curve::easeInOut(0, 0, 2, 1);
  clip.setCurve("Arm/Hand", ClipProperty::LocalPosition, 0, ease);
  ASSERT_EQ(clip.indexOf("Arm/Hand"), 0);
  clip.sample(0, 0.5f, target);
  EXPECT_FLOAT_EQ(target.localPosition().x, ease.evaluate(0.5f));
}

TEST_F(AnimationClipTest, TargetsAreKeptByPathAndTheLengthSpansThemAll) {
  clip.addPositionKey("A", 0.5f, {1, 0, 0});
  clip.addRotationKey("B", 1.5f, Quaternion::identity());
  clip.addPositionKey("A", 1.0f, {2, 0, 0});
  ASSERT_EQ(clip.targets().size(), 2u);
  EXPECT_EQ(clip.targets()[0].path, "A");
  EXPECT_TRUE(clip.targets()[0].hasPosition);
  EXPECT_FALSE(clip.targets()[0].hasRotation);
  EXPECT_EQ(clip.indexOf("C"), -1);
  // B's key at 1.5 is later than A's last one at 1.0.
  EXPECT_FLOAT_EQ(clip.length(), 1.5f);

  target.setLocalPosition({5, 5, 5});
  clip.sample(7, 0, target);  // no such target
  EXPECT_TRUE(near(target.localPosition(), {5, 5, 5}));
}

}  // namespace
}  // namespace engine::test
