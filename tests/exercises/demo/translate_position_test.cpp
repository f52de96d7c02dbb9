// A fixed step every frame: twice the frame rate covers twice the ground in a second.
#include "exercises/demo/translate_position.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"

namespace {

float distanceInOneSecond(float fps) {
  test_support::QuietWorld world;
  engine::SceneObject& cloud = world.createObject("Cloud");
  cloud.addComponent<TranslatePosition>().direction = {0.01f, 0, 0};
  test_support::stepSeconds(world, 1.0, 1.0f / fps);
  return cloud.transform().position().x;
}

TEST(TranslatePosition, MovesAFixedStepPerFrameNotPerSecond) {
  EXPECT_NEAR(distanceInOneSecond(36), 0.36f, 1e-4f);
  EXPECT_NEAR(distanceInOneSecond(72), 0.72f, 1e-4f);
}

}  // namespace
