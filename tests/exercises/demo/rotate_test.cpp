// Rotators turn by their speed every frame (not per second), about each chosen axis in turn.
#include "exercises/demo/rotate.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::sameRotation;

Quaternion afterFrames(bool x, bool y, bool z, float speed, int frames, float dt) {
  test_support::QuietWorld world;
  engine::SceneObject& cube = world.createObject("Cube");
  auto& rotate = cube.addComponent<Rotate>();
  rotate.x = x;
  rotate.y = y;
  rotate.z = z;
  rotate.speed = speed;
  for (int i = 0; i < frames; ++i) world.step(dt);
  return cube.transform().localRotation();
}

TEST(Rotate, TurnsAboutEachChosenAxisBySpeedPerFrame) {
  EXPECT_TRUE(
      sameRotation(afterFrames(false, true, false, 2, 10, 0.01f), Quaternion::euler(0, 20, 0)));
  EXPECT_TRUE(
      sameRotation(afterFrames(true, false, false, 3, 5, 0.01f), Quaternion::euler(15, 0, 0)));
  EXPECT_TRUE(
      sameRotation(afterFrames(false, false, true, -4, 5, 0.01f), Quaternion::euler(0, 0, -20)));
  EXPECT_TRUE(sameRotation(afterFrames(false, false, false, 4, 5, 0.01f), Quaternion::identity()));
}

TEST(Rotate, TheFrameRateSetsTheTurningRate) {
  // One second at 30 and at 60 frames per second.
  EXPECT_TRUE(
      sameRotation(afterFrames(false, true, false, 1, 30, 1.0f / 30), Quaternion::euler(0, 30, 0)));
  EXPECT_TRUE(
      sameRotation(afterFrames(false, true, false, 1, 60, 1.0f / 60), Quaternion::euler(0, 60, 0)));
}

TEST(Rotate, EachAxisIsItsOwnStepThroughTheEulerAngles) {
  // One frame: x, then y, then z, each written back before the next is read.
  Quaternion expected = Quaternion::euler(Vector3{10, 0, 0});
  expected = Quaternion::euler(expected.eulerAngles() + Vector3{0, 10, 0});
  expected = Quaternion::euler(expected.eulerAngles() + Vector3{0, 0, 10});
  EXPECT_TRUE(sameRotation(afterFrames(true, true, true, 10, 1, 0.01f), expected));
}

}  // namespace
