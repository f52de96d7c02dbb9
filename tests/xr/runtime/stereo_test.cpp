/*
 * Checks the geometry of stereo rendering and how it reaches the cameras. The runtime works out
 * eye positions and matrices from a camera even while no headset runs; a running headset also
 * copies them, during a world step, into enabled cameras that draw to the display. The fixture's
 * head camera faces +x, so left and right lie along z and a mix-up of axes or signs shows.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "xr/runtime.h"

namespace xr::test {
namespace {

using engine::Camera;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Compares element by element with an absolute tolerance, since float matrices built in different
// ways need not match bit for bit.
bool nearMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (std::fabs(a(r, c) - b(r, c)) > 1e-4f) return false;
    }
  }
  return true;
}

class StereoTest : public ::testing::Test {
 protected:
  StereoTest() {
    world.logger().removeStandardErrorSink();
    // Makes this the camera that Camera::main finds.
    headObject.setTag("MainCamera");
    headObject.transform().setPosition({1, 1.6f, 0});
    headObject.transform().setRotation(Quaternion::euler(0, 90, 0));  // looking along +x
  }
  // Left to the tests, as the first two need no running headset. Cameras get their matrices at the
  // next step, not here.
  void startHeadset() {
    auto& manager = runtime.generalSettings()->manager();
    manager.initializeLoaderSync();
    manager.startSubsystems();
  }

  // Declaration order matters: the members below are built from the world, and the camera from
  // headObject.
  engine::World world;
  Runtime& runtime = world.service<Runtime>();
  engine::SceneObject& headObject = world.createObject("Head");
  Camera& camera = headObject.addComponent<Camera>();
};

TEST_F(StereoTest, EyesSitHalfTheEyeDistanceEitherSideOfTheCamera) {
  EXPECT_FLOAT_EQ(runtime.eyeDistance(), 0.064f);
  world.step(1.0f / 72);
  // The calls below name no camera, so this first makes sure that the main one is the fixture's.
  ASSERT_EQ(Camera::main(world), &camera);
  // Facing +x, the camera's right is -z.
  EXPECT_TRUE(approximatelyEqual(runtime.eyePosition(StereoEye::Left), {1, 1.6f, 0.032f}));
  // Half of 0.064 is 0.032. Right is -z, so the right eye lies at z = -0.032 and the left at
  // +0.032.
  EXPECT_TRUE(approximatelyEqual(runtime.eyePosition(StereoEye::Right), {1, 1.6f, -0.032f}));
  EXPECT_TRUE(approximatelyEqual(runtime.eyePosition(StereoEye::Mono), {1, 1.6f, 0}));
}

TEST_F(StereoTest, ViewAndProjectionPerEye) {
  const Vector3 ahead = headObject.transform().position() + headObject.transform().forward() * 2;
  for (StereoEye eye : {StereoEye::Left, StereoEye::Right}) {
    const Vector3 eyeAt = runtime.eyePosition(camera, eye);
    const Matrix4x4 view = runtime.viewMatrix(camera, eye);
    // A view matrix maps its own eye to the origin.
    EXPECT_TRUE(approximatelyEqual(view.multiplyPoint(eyeAt), Vector3::zero(), 1e-5f));
    // A point straight ahead of the camera is 2 m down -z, off to the side of each eye.
    const float side = eye == StereoEye::Left ? 0.032f : -0.032f;
    EXPECT_TRUE(approximatelyEqual(view.multiplyPoint(ahead), {side, 0, -2}, 1e-5f));
    // Both eyes share the camera's own projection; they differ in the view matrix alone.
    EXPECT_TRUE(nearMatrix(runtime.projectionMatrix(camera, eye), camera.projectionMatrix()));
  }
  EXPECT_TRUE(
      nearMatrix(runtime.viewMatrix(camera, StereoEye::Mono), camera.worldToCameraMatrix()));
}

TEST_F(StereoTest, RunningHeadsetPushesEyeMatricesIntoDisplayCamerasOnly) {
  auto& portalObject = world.createObject("PortalCamera");
  Camera& toTexture = portalObject.addComponent<Camera>();
  // Drawing into a texture takes this camera off the display, so it must get no eye matrices.
  toTexture.setTargetTexture(&world.createAsset<engine::RenderTexture>(64, 64, 0));
  auto& offObject = world.createObject("Off");
  Camera& disabled = offObject.addComponent<Camera>();
  disabled.setEnabled(false);

  world.step(1.0f / 72);
  EXPECT_FALSE(camera.stereoEnabled());  // nothing runs yet
  startHeadset();
  world.step(1.0f / 72);
  ASSERT_TRUE(camera.stereoEnabled());
  for (StereoEye eye : {StereoEye::Left, StereoEye::Right}) {
    EXPECT_TRUE(nearMatrix(camera.stereoViewMatrix(eye), runtime.viewMatrix(camera, eye)));
    EXPECT_TRUE(
        nearMatrix(camera.stereoProjectionMatrix(eye), runtime.projectionMatrix(camera, eye)));
  }
  EXPECT_FALSE(toTexture.stereoEnabled());
  EXPECT_FALSE(disabled.stereoEnabled());

  // The matrices follow the camera frame by frame.
  headObject.transform().setPosition({3, 1.6f, 0});
  // The stored copies are refreshed by the step; moving the head does not touch them.
  world.step(1.0f / 72);
  EXPECT_TRUE(nearMatrix(camera.stereoViewMatrix(StereoEye::Left),
                         runtime.viewMatrix(camera, StereoEye::Left)));

  runtime.generalSettings()->manager().stopSubsystems();
  // After this step both the flag and the stored matrices have to be gone, or the camera would
  // keep drawing from an old eye pose.
  world.step(1.0f / 72);
  EXPECT_FALSE(camera.stereoEnabled());
  EXPECT_FALSE(camera.hasStereoViewMatrix(StereoEye::Left));
}

}  // namespace
}  // namespace xr::test
