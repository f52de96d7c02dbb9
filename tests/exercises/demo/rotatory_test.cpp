// The tumbler gains its speed about x and y every frame.
#include "exercises/demo/rotatory.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::sameRotation;

TEST(Rotatory, GainsSpeedAboutXAndYEachFrame) {
  test_support::QuietWorld world;
  engine::SceneObject& cube = world.createObject("Cube");
  cube.addComponent<Rotatory>().speed = 5;
  Quaternion expected = Quaternion::identity();
  for (int i = 0; i < 3; ++i) {
    world.step(i == 0 ? 0.01f : 0.5f);  // the frame's length plays no part
    expected = Quaternion::euler(expected.eulerAngles() + Vector3{5, 5, 0});
    EXPECT_TRUE(sameRotation(cube.transform().localRotation(), expected)) << "frame " << i;
  }
}

}  // namespace
