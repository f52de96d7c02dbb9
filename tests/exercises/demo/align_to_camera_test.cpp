// Moved once to the camera, as soon as the camera has left the origin; then switched off.
#include "exercises/demo/align_to_camera.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Vector3;
using test_support::near;

constexpr float kFrame = 1.0f / 72.0f;

TEST(AlignToCamera, WaitsForTheCameraToLeaveTheOriginThenMovesOnce) {
  test_support::QuietWorld world;
  engine::SceneObject& camera = world.createObject("Camera");
  engine::SceneObject& cloud = world.createObject("Cloud");
  cloud.transform().setPosition({5, 5, 5});
  auto& align = cloud.addComponent<AlignToCamera>();
  align.Cam = camera;
  for (int i = 0; i < 3; ++i) world.step(kFrame);
  EXPECT_TRUE(near(cloud.transform().position(), {5, 5, 5}));
  EXPECT_TRUE(align.enabled());

  camera.transform().setPosition({1e-6f, 0, 0});  // still at the origin, within its tolerance
  world.step(kFrame);
  EXPECT_TRUE(align.enabled());

  camera.transform().setPosition({0, 1.7f, 0.2f});
  world.step(kFrame);
  EXPECT_TRUE(near(cloud.transform().position(), {0, 1.7f, 0.2f}));
  EXPECT_FALSE(align.enabled());
  camera.transform().setPosition({3, 1.7f, 0});
  world.step(kFrame);
  EXPECT_TRUE(near(cloud.transform().position(), {0, 1.7f, 0.2f}));
}

}  // namespace
