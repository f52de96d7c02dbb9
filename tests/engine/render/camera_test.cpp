/*
 * Checks how a camera turns its settings and pose into projection, view and culling matrices, and
 * how it maps between viewport and world. The fixture gives a test a fresh world with one default
 * camera. A test changes a setting, the target or the transform, then compares a derived matrix,
 * point or ray with numbers worked out by hand. Explicit overrides stand in front of the derived
 * values until they are reset. The main camera test builds its own world, because that choice
 * depends on creation order, tag and enabled state.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/render/render_pipeline.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  // Declared before the camera because members initialise in declaration order and the camera is
  // created in this world. The reference below owns nothing.
  World world;
  Camera& camera = world.createObject("Camera").addComponent<Camera>();
};

TEST_F(CameraTest, DefaultsAndPerspectiveInOpenGLForm) {
  EXPECT_FLOAT_EQ(camera.fieldOfView(), 60.0f);
  EXPECT_FLOAT_EQ(camera.nearClipPlane(), 0.3f);
  EXPECT_FLOAT_EQ(camera.farClipPlane(), 1000.0f);
  EXPECT_FLOAT_EQ(camera.aspect(), 1.0f);
  EXPECT_EQ(camera.cullingMask(), kAllLayers);
  EXPECT_FLOAT_EQ(camera.stereoSeparation(), 0.064f);

  // The half angle is 30°. Near 0.3 and far 1000 give −1000.3 / 999.7 and −600 / 999.7 in the
  // third row. The −1 in the bottom row makes w equal −z, so points ahead, which have negative z
  // in view space, get a positive w.
  Matrix4x4 expected = Matrix4x4::zero();
  expected(0, 0) = 1.7320508f;  // 1 / tan(30°), aspect 1
  expected(1, 1) = 1.7320508f;
  expected(2, 2) = -1.00060018f;  // (far + near) / (near − far)
  expected(2, 3) = -0.60018005f;  // 2 far near / (near − far)
  expected(3, 2) = -1.0f;
  EXPECT_TRUE(near(camera.projectionMatrix(), expected, 1e-5f));
}

TEST_F(CameraTest, AspectFollowsTheTargetTextureUntilSet) {
  auto& target = world.createAsset<RenderTexture>(200, 100, 24);
  camera.setTargetTexture(&target);
  EXPECT_FLOAT_EQ(camera.aspect(), 2.0f);
  // The field of view is vertical, so an aspect of 200 / 100 = 2 halves only the horizontal scale.
  EXPECT_NEAR(camera.projectionMatrix()(0, 0), 1.7320508f / 2.0f, 1e-5f);
  camera.setAspect(0.5f);
  EXPECT_FLOAT_EQ(camera.aspect(), 0.5f);
  // Without this reset the explicit 0.5 would still win, and the last check could not tell whether
  // the destroyed target had been dropped.
  camera.resetAspect();
  world.destroyImmediate(target);
  EXPECT_FLOAT_EQ(camera.aspect(), 1.0f);  // a destroyed target no longer counts
}

TEST_F(CameraTest, WorldToCameraLooksDownNegativeZ) {
  camera.transform().setPosition({1, 2, 3});
  EXPECT_TRUE(near(camera.worldToCameraMatrix().multiplyPoint({1, 2, 13}), {0, 0, -10}));

  // Yawed 90°: forward is +x and right is −z.
  camera.transform().setRotation(Quaternion::euler(0, 90, 0));
  const Matrix4x4 view = camera.worldToCameraMatrix();
  EXPECT_TRUE(near(view.multiplyPoint({11, 2, 3}), {0, 0, -10}));
  // One unit towards −z from the camera is one unit to its right after the yaw, so x becomes 1.
  EXPECT_TRUE(near(view.multiplyPoint({1, 2, 2}), {1, 0, 0}));
  // The z flip stands on the left because it applies to camera space, after the transform's
  // inverse has been applied.
  EXPECT_TRUE(near(view, Matrix4x4::scale({1, 1, -1}) * camera.transform().worldToLocalMatrix()));
}

TEST_F(CameraTest, OverridesHoldUntilReset) {
  camera.transform().setPosition({0, 0, -5});
  const Matrix4x4 ortho = Matrix4x4::ortho(-1, 1, -1, 1, 0.1f, 10);
  const Matrix4x4 view = Matrix4x4::translate({3, 0, 0});

  camera.setProjectionMatrix(ortho);
  camera.setFieldOfView(90);  // settings do not disturb an override
  EXPECT_EQ(camera.projectionMatrix(), ortho);
  camera.setWorldToCameraMatrix(view);
  camera.transform().setPosition({9, 9, 9});
  EXPECT_EQ(camera.worldToCameraMatrix(), view);
  // With no culling override the culling matrix is projection times view, taken from the overrides
  // and not from the settings and pose.
  EXPECT_TRUE(near(camera.cullingMatrix(), ortho * view));

  const Matrix4x4 culling = Matrix4x4::scale({2, 2, 2});
  camera.setCullingMatrix(culling);
  EXPECT_EQ(camera.cullingMatrix(), culling);

  camera.resetCullingMatrix();
  EXPECT_TRUE(near(camera.cullingMatrix(), ortho * view));
  // The field of view of 90 set during the override was stored all the same, and shows once the
  // matrix is derived again.
  camera.resetProjectionMatrix();
  EXPECT_TRUE(near(camera.projectionMatrix(), Matrix4x4::perspective(90, 1, 0.3f, 1000)));
  // The move to (9, 9, 9) was hidden in the same way: a point one unit ahead of the new position
  // now lands at z −1.
  camera.resetWorldToCameraMatrix();
  EXPECT_TRUE(near(camera.worldToCameraMatrix().multiplyPoint({9, 9, 10}), {0, 0, -1}));
}

TEST_F(CameraTest, StereoMatricesFallBackToMonoUntilSet) {
  camera.transform().setPosition({0, 1, 0});
  const Matrix4x4 leftView = Matrix4x4::translate({0.032f, -1, 0});
  const Matrix4x4 rightProjection = Matrix4x4::perspective(90, 1, 0.1f, 100);
  camera.setStereoViewMatrix(StereoEye::Left, leftView);
  // One eye gets a view and the other a projection, so override and fallback are both checked for
  // either kind of matrix.
  camera.setStereoProjectionMatrix(StereoEye::Right, rightProjection);

  EXPECT_EQ(camera.stereoViewMatrix(StereoEye::Left), leftView);
  EXPECT_EQ(camera.stereoViewMatrix(StereoEye::Right), camera.worldToCameraMatrix());
  EXPECT_EQ(camera.stereoProjectionMatrix(StereoEye::Right), rightProjection);
  EXPECT_EQ(camera.stereoProjectionMatrix(StereoEye::Left), camera.projectionMatrix());
  camera.resetStereoViewMatrices();
  EXPECT_EQ(camera.stereoViewMatrix(StereoEye::Left), camera.worldToCameraMatrix());
}

TEST_F(CameraTest, CopyFromTakesSettingsAndOverridesButNotThePose) {
  Camera& other = world.createObject("Other").addComponent<Camera>();
  other.transform().setPosition({5, 0, 0});
  other.setFieldOfView(75);
  other.setDepth(3);
  other.setCullingMask(layerBit(Layers::kRoom));
  other.setBackgroundColor(Color::red());
  other.setClearFlags(CameraClearFlags::SolidColor);
  other.setProjectionMatrix(Matrix4x4::scale({2, 3, 4}));
  other.setStereoViewMatrix(StereoEye::Right, Matrix4x4::translate({1, 0, 0}));

  camera.copyFrom(other);
  EXPECT_FLOAT_EQ(camera.fieldOfView(), 75);
  EXPECT_FLOAT_EQ(camera.depth(), 3);
  EXPECT_EQ(camera.cullingMask(), layerBit(Layers::kRoom));
  EXPECT_EQ(camera.backgroundColor(), Color::red());
  EXPECT_EQ(camera.clearFlags(), CameraClearFlags::SolidColor);
  EXPECT_EQ(camera.projectionMatrix(), Matrix4x4::scale({2, 3, 4}));
  EXPECT_EQ(camera.stereoViewMatrix(StereoEye::Right), Matrix4x4::translate({1, 0, 0}));
  EXPECT_TRUE(near(camera.transform().position(), Vector3::zero()));
}

TEST_F(CameraTest, FrustumCornersInCameraSpaceInOrder) {
  camera.setFieldOfView(90);
  camera.transform().setPosition({7, 7, 7});  // local corners ignore the pose
  std::array<Vector3, 4> c;
  // At 90° the half extent equals the depth, so depth 2 puts the corners at ±2. They run bottom
  // left, top left, top right, bottom right, and z is positive ahead, unlike in the view matrix.
  camera.calculateFrustumCorners({0, 0, 1, 1}, 2, StereoEye::Mono, c);
  EXPECT_TRUE(near(c[0], {-2, -2, 2}));
  EXPECT_TRUE(near(c[1], {-2, 2, 2}));
  EXPECT_TRUE(near(c[2], {2, 2, 2}));
  EXPECT_TRUE(near(c[3], {2, -2, 2}));

  // Half the viewport: the right half spans x 0..2.
  camera.calculateFrustumCorners({0.5f, 0, 0.5f, 1}, 2, StereoEye::Mono, c);
  EXPECT_TRUE(near(c[0], {0, -2, 2}));
  EXPECT_TRUE(near(c[2], {2, 2, 2}));

  // An eye with its own projection (an off-centre one, as headsets have).
  Matrix4x4 offCentre = Matrix4x4::perspective(90, 1, 0.3f, 100);
  offCentre(0, 2) = 0.5f;  // shifts the frustum sideways
  camera.setStereoProjectionMatrix(StereoEye::Left, offCentre);
  // The 0.5 entry is multiplied by a view z of −2, so the projected x is (x − 1) / 2. Solving for
  // −1 and 1 gives x from −1 to 3, while y keeps ±2.
  camera.calculateFrustumCorners({0, 0, 1, 1}, 2, StereoEye::Left, c);
  EXPECT_TRUE(near(c[0], {-1, -2, 2}));
  EXPECT_TRUE(near(c[2], {3, 2, 2}));
  camera.calculateFrustumCorners({0, 0, 1, 1}, 2, StereoEye::Right, c);
  EXPECT_TRUE(near(c[2], {2, 2, 2}));  // the right eye falls back to mono
}

TEST_F(CameraTest, ViewportPointsMapToRaysAndBack) {
  camera.transform().setPosition({0, 1, 0});
  camera.transform().setRotation(Quaternion::euler(0, 90, 0));
  const Ray centre = camera.viewportPointToRay({0.5f, 0.5f, 0});
  // The ray starts on the near plane, 0.3 along the yawed forward axis, and not at the camera
  // itself.
  EXPECT_TRUE(near(centre.origin, {0.3f, 1, 0}));
  EXPECT_TRUE(near(centre.direction, {1, 0, 0}));

  const Vector3 point = {10, 2, -1};
  const Vector3 vp = camera.worldToViewportPoint(point);
  // Viewport z is the distance ahead in world units, not a depth from 0 to 1. The way back needs
  // it to find the point along the ray.
  EXPECT_NEAR(vp.z, 10.0f, 1e-4f);
  EXPECT_TRUE(near(camera.viewportToWorldPoint(vp), point, 1e-3f));
}

TEST(CameraMain, FirstEnabledCameraTaggedMainCamera) {
  World world;
  EXPECT_EQ(Camera::main(world), nullptr);
  auto tagged = [&](const char* name, bool tag) -> Camera& {
    SceneObject& o = world.createObject(name);
    if (tag) o.setTag("MainCamera");
    return o.addComponent<Camera>();
  };
  tagged("Untagged", false);
  Camera& disabled = tagged("Disabled", true);
  disabled.setEnabled(false);
  Camera& first = tagged("First", true);
  Camera& second = tagged("Second", true);

  EXPECT_EQ(Camera::main(world), &first);
  first.setEnabled(false);  // enabling and disabling take effect at once
  EXPECT_EQ(Camera::main(world), &second);
  first.sceneObject().setActive(true);
  first.setEnabled(true);
  // Enabled last yet chosen again, so creation order decides and not the order of enabling.
  EXPECT_EQ(Camera::main(world), &first);
  world.destroyImmediate(first.sceneObject());
  EXPECT_EQ(Camera::main(world), &second);
  disabled.setEnabled(true);
  EXPECT_EQ(Camera::main(world), &disabled);  // created first
  disabled.sceneObject().setTag("Untagged");
  EXPECT_EQ(Camera::main(world), &second);
}

}  // namespace
}  // namespace engine::test
