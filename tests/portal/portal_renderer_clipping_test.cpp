// The near-plane cover: its objects, the near-region test against the trigger volume, and the
// clipping of the near rectangle against the portal plane into a polygon of three to five points.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "portal_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::StereoEye;

class Cover : public ::testing::Test {
 protected:
  Cover() { renderer._currentRenderCamera = eye; }

  // A portal with a trigger volume and a partner whose portal object has `partnerScale`.
  PortalParts portalAt(const Vector3& position, const Quaternion& rotation,
                       const Vector3& partnerScale = Vector3::one()) {
    PortalParts p =
        makePortal(world, "A", {position, rotation, Vector3::one(), Vector3::one(), true});
    PortalParts partner =
        makePortal(world, "B", {{100, 0, 0}, Quaternion::identity(), Vector3::one(), partnerScale});
    pair(*p.portal, *partner.portal);
    world.step(kFrame);
    return p;
  }
  // The eye's near-rectangle corners, as the cover computes them (near 0.1, enlarged by 0.01).
  PortalRenderer::Corners nearCorners() const {
    std::array<Vector3, 4> local;
    eye.calculateFrustumCorners(engine::Rect{0, 0, 1, 1}, 0.1f * 1.0f + 0.01f, StereoEye::Mono,
                                local);
    PortalRenderer::Corners corners{};
    for (std::size_t i = 0; i < 4; ++i) corners[i] = eye.transform().transformPoint(local[i]);
    return corners;
  }
  // The cover's vertices back in world space.
  std::vector<Vector3> coverVertices() const {
    std::vector<Vector3> out;
    for (const Vector3& v : renderer._clippingPlaneMeshLeft->vertices()) {
      out.push_back(renderer._clippingPlaneLeft->transform().transformPoint(v));
    }
    return out;
  }

  QuietWorld world;
  Camera& eye = makeCamera(world, "Eye", Vector3::zero());
  PortalRenderer& renderer = world.createObject("Renderer").addComponent<PortalRenderer>();
};

TEST_F(Cover, ObjectsMeshesAndMaterialAreMadeOnceOnEnable) {
  ASSERT_TRUE(renderer._clippingPlaneLeft);
  ASSERT_TRUE(renderer._clippingPlaneRight);
  EXPECT_EQ(renderer._clippingPlaneLeft->name(), "Clipping Plane for Portals Left Renderer");
  EXPECT_EQ(renderer._clippingPlaneRight->name(), "Clipping Plane for Portals Right Renderer");
  EXPECT_FALSE(renderer._clippingPlaneLeftForAR);
  const engine::Mesh& mesh = *renderer._clippingPlaneMeshLeft;
  EXPECT_EQ(mesh.vertexCount(), 5);
  EXPECT_EQ(mesh.triangles(), (std::vector<std::uint32_t>{0, 1, 2, 0, 3, 1, 0, 4, 3}));
  EXPECT_NE(renderer._clippingPlaneMeshRight.get(), renderer._clippingPlaneMeshLeft.get());
  const engine::Material& material = *renderer._clippingPlaneMaterial;
  EXPECT_EQ(material.name(), "materialForClippingPlane");
  EXPECT_EQ(material.renderQueue(), 3001);
  EXPECT_EQ(material.shader()->name(), "Luminarch/Portals/PortalSurfaceLiteOffsetAlwaysOnTop");
  EXPECT_EQ(material.hideFlags(), engine::HideFlags::DontSave);
  const auto* left = renderer._clippingPlaneLeft->getComponent<engine::MeshRenderer>();
  EXPECT_EQ(left->sharedMaterial(), &material);
  EXPECT_FALSE(left->allowOcclusionWhenDynamic());
  EXPECT_EQ(renderer._clippingPlaneRight->getComponent<engine::MeshRenderer>()->sharedMaterial(),
            &material);

  renderer.CreateClippingPlane();  // nothing new while they exist
  std::vector<engine::Material*> materials;
  world.findObjectsOfType(materials);
  EXPECT_EQ(std::count_if(
                materials.begin(), materials.end(),
                [](const engine::Material* m) { return m->name() == "materialForClippingPlane"; }),
            1);
}

TEST_F(Cover, AugmentedRealityTwinsShareTheMeshesWithADepthMask) {
  engine::SceneObject& object = world.createObject("ARRenderer");
  object.setActive(false);  // so the switch is on before the covers are made
  auto& r = object.addComponent<PortalRenderer>();
  r.ARCompatible = true;
  object.setActive(true);
  EXPECT_EQ(r._clippingPlaneMaterial->shader()->name(),
            "Luminarch/Portals/PortalSurfaceForARAlwaysOnTop");
  ASSERT_TRUE(r._clippingPlaneLeftForAR);
  EXPECT_EQ(r._clippingPlaneLeftForAR->name(), "Clipping Plane for AR Portals Left ARRenderer");
  EXPECT_EQ(r._clippingPlaneRightForAR->name(), "Clipping Plane for AR Portals Right ARRenderer");
  EXPECT_EQ(r._clippingPlaneLeftForAR->getComponent<engine::MeshFilter>()->sharedMesh(),
            r._clippingPlaneMeshLeft.get());
  EXPECT_EQ(r._clippingPlaneRightForAR->getComponent<engine::MeshFilter>()->sharedMesh(),
            r._clippingPlaneMeshRight.get());
  EXPECT_EQ(r._depthMaterial->shader()->name(), "Luminarch/Portals/DepthMaskWithOffset");
  EXPECT_EQ(r._clippingPlaneLeftForAR->getComponent<engine::MeshRenderer>()->sharedMaterial(),
            r._depthMaterial.get());
}

TEST_F(Cover, ANearPlaneWhollyBeyondTheSurfaceIsCoveredWhole) {
  PortalParts a = portalAt({0, 0, 1}, Quaternion::identity());
  renderer._clippingPlaneLeft->setActive(false);
  eye.transform().setPosition({0, 0, 0.85f});  // touching the volume, still in front
  EXPECT_FALSE(renderer.DrawClippingMesh(eye, *a.portal, StereoEye::Mono));
  EXPECT_TRUE(renderer._clippingPlaneLeft->activeSelf());  // switched on; the pass switches it off

  eye.transform().setPosition({0, 0, 0.95f});
  ASSERT_TRUE(renderer.DrawClippingMesh(eye, *a.portal, StereoEye::Mono));
  const PortalRenderer::Corners c = nearCorners();
  const std::vector<Vector3> v = coverVertices();
  // Polygon c0..c3: vertex 1 = P0, 2 = P1, 0 = P2, 3 and 4 = P3.
  EXPECT_TRUE(near(v[1], c[0]));
  EXPECT_TRUE(near(v[2], c[1]));
  EXPECT_TRUE(near(v[0], c[2]));
  EXPECT_TRUE(near(v[3], c[3]));
  EXPECT_TRUE(near(v[4], c[3]));
  EXPECT_TRUE(near(renderer._clippingPlaneLeft->transform().position(), {0, 0, 0.95f + 0.11f}));
  EXPECT_FLOAT_EQ(eye.nearClipPlane(), 0.1f);
  EXPECT_TRUE(near(eye.transform().position(), {0, 0, 0.95f}));
}

TEST_F(Cover, APlaneAcrossTheRectangleLeavesThreeOrFivePoints) {
  // Corners in order: bottom-left, top-left, top-right, bottom-right. The surface faces back
  // along (1, 1, 1), so only the top-right corner lies beyond its plane when it is pushed 3 cm
  // that way from the near rectangle's centre, and all but the bottom-left when pulled 3 cm back.
  const Vector3 f = Vector3{1, 1, 1}.normalized();
  const PortalRenderer::Corners c = nearCorners();
  PortalParts a = portalAt({0, 0, 0.11f}, Quaternion::lookRotation(f));
  struct Case {
    float push;
    std::size_t points;
  };
  for (const Case& k : {Case{0.03f, 3}, Case{-0.03f, 5}}) {
    a.portal->transform().setPosition(Vector3{0, 0, 0.11f} + f * k.push);
    world.step(kFrame);  // the trigger volume follows
    ASSERT_TRUE(renderer.DrawClippingMesh(eye, *a.portal, StereoEye::Mono)) << k.points;
    const std::vector<Vector3> v = coverVertices();
    // Every vertex lies on or beyond the plane; the crossings lie on it.
    const Vector3 plane = a.surface->transform().position();
    auto height = [&](const Vector3& p) { return Vector3::dot(f, p - plane); };
    for (const Vector3& p : v) EXPECT_GE(height(p), -1e-5f) << k.points;
    if (k.points == 3) {
      EXPECT_NEAR(height(v[1]), 0, 1e-5f);  // P0: crossing on the top edge
      EXPECT_TRUE(near(v[2], c[2]));        // P1: the top-right corner
      EXPECT_NEAR(height(v[0]), 0, 1e-5f);  // P2: crossing on the right edge
      EXPECT_TRUE(near(v[3], v[0]));
      EXPECT_TRUE(near(v[4], v[0]));
    } else {
      EXPECT_NEAR(height(v[1]), 0, 1e-5f);  // P0, P1: the bottom-left corner's two crossings
      EXPECT_NEAR(height(v[2]), 0, 1e-5f);
      EXPECT_TRUE(near(v[0], c[1]));  // P2: top-left
      EXPECT_TRUE(near(v[4], c[2]));  // P3: top-right
      EXPECT_TRUE(near(v[3], c[3]));  // P4: bottom-right
    }
  }
}

TEST_F(Cover, ACornerExactlyOnThePlaneCountsAsInFront) {
  // The surface stands on the bottom-left near corner itself, facing back along (1, 1, 1):
  // the other three corners lie beyond it, and the corner on the plane adds nothing.
  const PortalRenderer::Corners c = nearCorners();
  PortalParts a = portalAt(c[0], Quaternion::lookRotation(Vector3{1, 1, 1}.normalized()));
  ASSERT_TRUE(renderer.DrawClippingMesh(eye, *a.portal, StereoEye::Mono));
  const std::vector<Vector3> v = coverVertices();
  EXPECT_TRUE(near(v[1], c[1]));
  EXPECT_TRUE(near(v[2], c[2]));
  EXPECT_TRUE(near(v[0], c[3]));
  EXPECT_TRUE(near(v[3], c[3]));
  EXPECT_TRUE(near(v[4], c[3]));
}

TEST_F(Cover, APartnerTwiceAsDeepDoublesTheNearDistanceOfTheCorners) {
  struct Case {
    float partnerZ;
    float depth;
  };
  for (const Case& k : {Case{1, 0.11f}, Case{2, 0.21f}, Case{0.5f, 0.21f}}) {
    QuietWorld w;
    Camera& e = makeCamera(w, "Eye", {0, 0, 0.5f});
    auto& r = w.createObject("R").addComponent<PortalRenderer>();
    r._currentRenderCamera = e;
    PortalParts a = makePortal(
        w, "A", {{0, 0, 1}, Quaternion::identity(), Vector3::one(), Vector3::one(), true});
    PortalParts b = makePortal(
        w, "B", {{100, 0, 0}, Quaternion::identity(), Vector3::one(), {1, 1, k.partnerZ}});
    pair(*a.portal, *b.portal);
    w.step(kFrame);
    PortalRenderer::Corners corners{};
    r.FrustumIntersectsWithPortal(e, *a.portal, corners, StereoEye::Mono, false);
    for (const Vector3& corner : corners)
      EXPECT_NEAR(corner.z, 0.5f + k.depth, 1e-5f) << k.partnerZ;
    EXPECT_FLOAT_EQ(e.nearClipPlane(), 0.1f);
  }
}

TEST_F(Cover, NoCoverWithoutPartnerOrTriggerOrFromFarBehind) {
  PortalParts bare = makePortal(world, "Bare", {{0, 0, 1}});  // no transporter
  PortalParts partner = makePortal(world, "P", {{100, 0, 0}});
  pair(*bare.portal, *partner.portal);
  PortalParts lonely = makePortal(
      world, "Lonely", {{0, 0, 1}, Quaternion::identity(), Vector3::one(), Vector3::one(), true});
  world.step(kFrame);
  eye.transform().setPosition({0, 0, 0.95f});
  renderer._frustumIntersectsWithPortal = true;
  PortalRenderer::Corners corners{};
  EXPECT_FALSE(
      renderer.FrustumIntersectsWithPortal(eye, *bare.portal, corners, StereoEye::Mono, false));
  EXPECT_FALSE(renderer.DrawClippingMesh(eye, *lonely.portal, StereoEye::Mono));
  EXPECT_TRUE(renderer._frustumIntersectsWithPortal);  // untouched by tests that end early

  PortalParts a = portalAt({0, 0, 1}, Quaternion::identity());
  a.portal->sceneObject().setName("Paired");
  eye.transform().setPosition(
      {0, 0, 1.16f});  // 0.16 behind: more than near + 0.05 with no eye distance
  EXPECT_FALSE(
      renderer.FrustumIntersectsWithPortal(eye, *a.portal, corners, StereoEye::Mono, false));
  EXPECT_TRUE(renderer._frustumIntersectsWithPortal);
  eye.transform().setPosition({0, 0, 1.14f});
  EXPECT_TRUE(
      renderer.FrustumIntersectsWithPortal(eye, *a.portal, corners, StereoEye::Mono, false));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
