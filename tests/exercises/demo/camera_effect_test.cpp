// The camera effect asks its camera for depth and normals, and after each render hands the
// material the camera-to-world matrix and copies the image through it.
#include "exercises/demo/camera_effect.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/shader.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

constexpr float kFrame = 1.0f / 72.0f;

// Camera and effect sit on the same object. The material is made but not assigned, so each test
// decides whether the effect has one.
class CameraEffectTest : public ::testing::Test {
 protected:
  engine::NullRenderBackend& backend() {
    // A cast to a reference throws std::bad_cast if the world runs on another backend, so a wrong
    // setup fails here.
    return dynamic_cast<engine::NullRenderBackend&>(
        world.service<engine::RenderPipeline>().backend());
  }

  test_support::QuietWorld world;
  engine::SceneObject& eye = world.createObject("Eye");
  engine::Camera& camera = eye.addComponent<engine::Camera>();
  CameraEffect& effect = eye.addComponent<CameraEffect>();
  engine::Material& material =
      world.createAsset<engine::Material>(world.service<engine::Shaders>().find("Hidden/BlitCopy"));
};

TEST_F(CameraEffectTest, TheCameraRendersDepthAndNormalsFromTheFirstFrame) {
  // Depth is set first to show that the effect adds its flag to the camera's mode instead of
  // replacing it.
  camera.setDepthTextureMode(engine::DepthTextureMode::Depth);
  world.step(kFrame);
  EXPECT_EQ(camera.depthTextureMode(),
            engine::DepthTextureMode::Depth | engine::DepthTextureMode::DepthNormals);
}

TEST_F(CameraEffectTest, EachRenderSetsTheCameraMatrixAndCopiesThroughTheMaterial) {
  effect.mat = material;
  // A moved and turned camera gives a matrix that an untouched default could not match.
  eye.transform().setPositionAndRotation({1, 2, 3}, engine::Quaternion::euler(10, 20, 0));
  world.step(kFrame);
  EXPECT_TRUE(test_support::near(material.getMatrix("_CameraMV"), camera.cameraToWorldMatrix()));
  // The effect's copy, then the chain's last step to the screen.
  EXPECT_EQ(backend().blitsThisFrame(), 2);
  // The second pose catches a matrix that was set only once, which would still hold the first
  // position.
  eye.transform().setPosition({-4, 0, 0});
  world.step(kFrame);
  EXPECT_TRUE(test_support::near(material.getMatrix("_CameraMV"), camera.cameraToWorldMatrix()));
}

TEST_F(CameraEffectTest, WithoutAMaterialTheImageStillGetsThrough) {
  world.step(kFrame);
  // The count is the same 2 as with a material, so the effect still makes its copy.
  EXPECT_EQ(backend().blitsThisFrame(), 2);
}

}  // namespace
