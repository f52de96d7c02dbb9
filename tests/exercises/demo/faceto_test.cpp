// A billboard turns about the vertical toward the main camera, which it picks on its first
// frame; without a main camera it stays as it is.
#include "exercises/demo/faceto.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::near;
using test_support::sameRotation;

constexpr float kFrame = 1.0f / 72.0f;

TEST(faceto, TurnsAboutTheVerticalToTheMainCamera) {
  test_support::QuietWorld world;
  engine::SceneObject& eye = world.createObject("Eye");
  eye.setTag("MainCamera");
  eye.addComponent<engine::Camera>();
  eye.transform().setPosition({0, 1.7f, 0});
  engine::SceneObject& sign = world.createObject("Sign");
  sign.transform().setPosition({2, 0.5f, 2});
  auto& face = sign.addComponent<faceto>();
  face.target = sign.transform();  // replaced on the first frame
  world.step(kFrame);
  EXPECT_EQ(face.target.get(), &eye.transform());
  // Toward (0, 0.5, 0): level, along (-1, 0, -1).
  EXPECT_TRUE(near(sign.transform().forward(), Vector3{-1, 0, -1}.normalized()));
  eye.transform().setPosition({4, 3, 2});
  world.step(kFrame);
  EXPECT_TRUE(near(sign.transform().forward(), Vector3::right()));
}

TEST(faceto, WithoutAMainCameraNothingTurns) {
  test_support::QuietWorld world;
  engine::SceneObject& sign = world.createObject("Sign");
  sign.transform().setRotation(Quaternion::euler(0, 20, 0));
  auto& face = sign.addComponent<faceto>();
  world.step(kFrame);
  EXPECT_FALSE(face.target);
  EXPECT_TRUE(sameRotation(sign.transform().rotation(), Quaternion::euler(0, 20, 0)));
}

}  // namespace
