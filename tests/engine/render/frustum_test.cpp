/*
 * Checks that six planes taken from a camera or a bare matrix bound the visible volume, and that
 * boxes are sorted correctly against them. Normals point inward, so a point p is inside a plane
 * when dot(normal, p) + distance is not negative. The fixture extracts the planes once from a
 * default camera, and the array is a snapshot: a test that moves the camera has to extract them
 * again before testing boxes.
 */
#include "engine/render/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

// A default camera at the origin looking along +z: 60° vertical field of view, aspect 1.
class FrustumTest : public ::testing::Test {
 protected:
  FrustumTest() { FrustumPlanes::fromCamera(camera, planes); }

  World world;
  Camera& camera = world.createObject("Camera").addComponent<Camera>();
  std::array<Plane, 6> planes;
};

TEST_F(FrustumTest, PlanesFaceInwardInTheDocumentedOrder) {
  // A side plane is tilted by half the field of view, so the left normal is (cos 30°, 0, sin 30°),
  // about (0.866, 0, 0.5). The side planes pass through the eye and have distance 0. The near
  // plane has −0.3 because z − 0.3 reaches zero at z = 0.3.
  const float c = std::cos(30.0f * mathf::kDeg2Rad), s = std::sin(30.0f * mathf::kDeg2Rad);
  struct Expected {
    const char* name;
    Vector3 normal;
    float distance;
  };
  const Expected expected[6] = {
      {"left", {c, 0, s}, 0}, {"right", {-c, 0, s}, 0},   {"bottom", {0, c, s}, 0},
      {"top", {0, -c, s}, 0}, {"near", {0, 0, 1}, -0.3f}, {"far", {0, 0, -1}, 1000},
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_TRUE(near(planes[static_cast<std::size_t>(i)].normal, expected[i].normal));
    // The far plane comes from the small difference of two rows: float keeps it to ~0.05%.
    const float tolerance = i == FrustumPlanes::kFar ? 0.5f : 1e-4f;
    EXPECT_NEAR(planes[static_cast<std::size_t>(i)].distance, expected[i].distance, tolerance);
  }
}

TEST_F(FrustumTest, PlanesFollowTheCameraPose) {
  camera.transform().setPosition({0, 0, 10});
  camera.transform().setRotation(Quaternion::euler(0, 180, 0));  // looking back along −z
  FrustumPlanes::fromCamera(camera, planes);
  EXPECT_TRUE(near(planes[FrustumPlanes::kNear].normal, {0, 0, -1}));
  EXPECT_TRUE(testPlanesAABB(planes, Bounds({0, 0, 5}, Vector3::one())));
  EXPECT_FALSE(testPlanesAABB(planes, Bounds({0, 0, 15}, Vector3::one())));
}

TEST_F(FrustumTest, BoxesInsideOrCrossingPassAndOthersFail) {
  // About 5.77. A box centred 2 further left has its centre 2 · cos 30°, about 1.73, outside the
  // tilted left plane.
  const float edge = 10.0f * std::tan(30.0f * mathf::kDeg2Rad);  // half width at z = 10
  struct Case {
    const char* name;
    Bounds box;
    bool visible;
  };
  // The enclosing box has its corners outside the frustum and must still pass, so testing whether
  // a corner is inside would not be enough. A box fails only when it lies wholly behind one plane.
  const Case cases[] = {
      {"inside", Bounds({0, 0, 10}, Vector3::one()), true},
      {"behind", Bounds({0, 0, -10}, Vector3::one()), false},
      {"between eye and near plane", Bounds({0, 0, 0.1f}, Vector3::one() * 0.1f), false},
      {"crossing the near plane", Bounds({0, 0, 0.3f}, Vector3::one() * 0.2f), true},
      {"beyond the far plane", Bounds({0, 0, 1100}, Vector3::one()), false},
      {"crossing the far plane", Bounds({0, 0, 1000}, Vector3::one() * 4), true},
      {"off to the left", Bounds({-edge - 2, 0, 10}, Vector3::one()), false},
      {"crossing the left edge", Bounds({-edge, 0, 10}, Vector3::one()), true},
      {"above", Bounds({0, edge + 2, 10}, Vector3::one()), false},
      {"enclosing the frustum", Bounds({0, 0, 0}, Vector3::one() * 5000), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testPlanesAABB(planes, c.box), c.visible) << c.name;
  }
}

TEST(FrustumPlanes, FromAnOrthographicMatrix) {
  std::array<Plane, 6> planes;
  // No camera pose is involved, so the planes are in the matrix's own input space. The left plane
  // is x + 1 = 0 and the top one 2 − y = 0, hence the distances 1 and 2.
  FrustumPlanes::fromMatrix(Matrix4x4::ortho(-1, 1, -2, 2, 0, 10), planes);
  // The view looks down −z, so the near plane faces −z and sits at the origin.
  EXPECT_TRUE(near(planes[FrustumPlanes::kLeft].normal, {1, 0, 0}));
  EXPECT_NEAR(planes[FrustumPlanes::kLeft].distance, 1, 1e-5f);
  EXPECT_NEAR(planes[FrustumPlanes::kTop].distance, 2, 1e-5f);
  EXPECT_TRUE(near(planes[FrustumPlanes::kNear].normal, {0, 0, -1}));
  EXPECT_TRUE(testPlanesAABB(planes, Bounds({0, 0, -5}, Vector3::one())));
  EXPECT_FALSE(testPlanesAABB(planes, Bounds({0, 0, 5}, Vector3::one())));
}

}  // namespace
}  // namespace engine::test
