// The path search: which views are found through the portals, in which order, with which path
// lengths and placeholders; and its geometric helpers.
#include <gtest/gtest.h>

#include "portal_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::StereoEye;

class Search : public ::testing::Test {
 protected:
  Search() { renderer.recursions = 2; }

  // A camera far behind everything that draws every surface, so the engine reports them seen.
  void addWitness(const Vector3& position) {
    makeCamera(world, "Witness", position).setFarClipPlane(2000);
  }

  // Places the portal camera at the eye, as the per-camera pass does before each search.
  void search(float eyeZ = 0) {
    eye.transform().setPosition({0, 0, eyeZ});
    world.step(kFrame);
    Camera* portalCamera = nullptr;
    renderer.CreatePortalCameras(eye, portalCamera);
    PortalRenderer::statics(world)._reflectionCamera = portalCamera;
    portalCamera->copyFrom(eye);
    portalCamera->transform().setPositionAndRotation(eye.transform().position(),
                                                     eye.transform().rotation());
    portalCamera->transform().setLocalScale(Vector3::one());
    portalCamera->setWorldToCameraMatrix(eye.worldToCameraMatrix());
    portalCamera->setProjectionMatrix(eye.projectionMatrix());
    renderer.cameraMatricesInOrder.clear();
    renderer.RecusiveFindPortalsInOrder(eye, renderer.cameraMatricesInOrder, 0, 1, StereoEye::Left,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  const PortalRenderer::MatrixList& list() const { return renderer.cameraMatricesInOrder; }

  QuietWorld world;
  Camera& eye = makeCamera(world, "Eye", Vector3::zero());  // untagged: no pass of its own
  PortalRenderer& renderer = world.createObject("Renderer").addComponent<PortalRenderer>();
};

TEST_F(Search, PathLengthAddsTheMappedCamerasDistanceBehindThePartner) {
  // Eye 1 m in front of A; C faces A's partner B from 2 m in front of it.
  PortalParts a = makePortal(world, "A", {{0, 0, 1}});
  PortalParts b = makePortal(world, "B", {{100, 0, 0}});
  PortalParts c = makePortal(world, "C", {{100, 0, -2}, kFacingPlusZ});
  PortalParts d = makePortal(world, "D", {{200, 0, 50}});
  pair(*a.portal, *b.portal);
  pair(*c.portal, *d.portal);
  renderer.Portals = {a.portal, c.portal};
  addWitness({50, 0, -300});
  engine::LogCapture log(world.logger());

  search();
  ASSERT_EQ(list().size(), 2u);
  const CameraPortalMatrices& throughC = *list()[0];  // found through A, so listed first
  const CameraPortalMatrices& throughA = *list()[1];
  EXPECT_EQ(throughA.mirrorSurface.get(), a.surface);
  EXPECT_EQ(throughA.depth, 1);
  EXPECT_NEAR(throughA.distance, 1, 1e-4f);
  EXPECT_FALSE(throughA.parentMirrorSurface);
  EXPECT_EQ(throughC.mirrorSurface.get(), c.surface);
  EXPECT_EQ(throughC.depth, 2);
  EXPECT_NEAR(throughC.distance, 4, 1e-4f);
  EXPECT_EQ(throughC.parentMirrorSurface.get(), a.surface);
  EXPECT_TRUE(near(throughA.camPos, {100, 0, 1}));
  EXPECT_TRUE(log.contains("A : 1 : 0 previousDistance: 0 myDistance: 1"));
  EXPECT_TRUE(log.containsSubstring("C : 2 : 0 previousDistance: 1 myDistance: "));

  // The portal camera is back where it started.
  EXPECT_TRUE(near(PortalRenderer::statics(world)._reflectionCamera->transform().position(),
                   Vector3::zero()));

  // Beyond its rendering distance a view becomes a placeholder and is not searched through.
  c.surface->maxRenderingDistance = 3.5f;
  search();
  ASSERT_EQ(list().size(), 2u);
  const CameraPortalMatrices& placeholder = *list()[0];
  EXPECT_EQ(placeholder.mirrorSurface.get(), c.surface);
  EXPECT_EQ(placeholder.depth, 3);  // recursions + 1
  EXPECT_NEAR(placeholder.distance, 4, 1e-4f);
  EXPECT_TRUE(placeholder.even);
  EXPECT_TRUE(placeholder.projectionMatrix.isIdentity());
  EXPECT_TRUE(placeholder.cullingMatrix.isIdentity());
  EXPECT_EQ(placeholder.camPos, Vector3::zero());
  EXPECT_EQ(placeholder.camRot, Quaternion::identity());
  EXPECT_FLOAT_EQ(placeholder.near, 0.1f);
  EXPECT_FLOAT_EQ(placeholder.far, 10);
  EXPECT_EQ(placeholder.parentMirrorSurface.get(), a.surface);

  // At energy volume 0 the ceiling's cut-off is 0: only a placeholder, nothing behind it.
  a.surface->maxRenderingDistance = 0;
  search();
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0]->depth, 3);
  EXPECT_NEAR(list()[0]->distance, 1, 1e-4f);
}

TEST_F(Search, FacingPortalsGiveThreeLevelsChildrenFirst) {
  PortalParts a = makePortal(world, "A", {{0, 0, 1}});
  PortalParts b = makePortal(world, "B", {{0, 0, -3}, kFacingPlusZ});
  pair(*a.portal, *b.portal);
  a.surface->maxRenderingDistance = 100;
  b.surface->maxRenderingDistance = 100;
  renderer.Portals = {a.portal, b.portal};
  addWitness({0, 0, -50});

  search();
  ASSERT_EQ(list().size(), 3u);
  const int depths[] = {3, 2, 1};
  const bool even[] = {true, false, true};
  const float distances[] = {15, 6, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list()[i]->mirrorSurface.get(), a.surface);
    EXPECT_EQ(list()[i]->depth, depths[i]);
    EXPECT_EQ(list()[i]->even, even[i]);
    EXPECT_NEAR(list()[i]->distance, distances[i], 1e-3f);
  }
  EXPECT_EQ(list()[0]->parentMirrorSurface.get(), a.surface);
  EXPECT_EQ(list()[0]->parentsParentMirrorSurface.get(), a.surface);
  EXPECT_FALSE(list()[0]->parentsParentsParentMirrorSurface);
}

TEST_F(Search, APartnerWithoutSurfaceEndsTheLevel) {
  PortalParts a = makePortal(world, "A", {{0, 0, 1}});
  PortalParts b = makePortal(world, "B", {{100, 0, 0}});
  PortalParts x = makePortal(world, "X", {{-0.4f, 0, 3}});
  engine::SceneObject& bare = world.createObject("Bare");
  auto& noSurface = bare.addComponent<Portal>();
  pair(*a.portal, *b.portal);
  x.portal->OtherPortal = &noSurface;
  addWitness({0, 0, -50});

  renderer.Portals = {x.portal, a.portal};
  search();
  EXPECT_TRUE(list().empty());
  renderer.Portals = {a.portal, x.portal};
  search();
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0]->mirrorSurface.get(), a.surface);
}

TEST_F(Search, TheNearDistanceNeverDropsBelowFourFifthsOfTheEyes) {
  // With a trigger volume the near plane may reach through the window and still see it.
  PortalParts a = makePortal(
      world, "A", {{0, 0, 1}, Quaternion::identity(), Vector3::one(), Vector3::one(), true});
  PortalParts b = makePortal(world, "B", {{100, 0, 0}});
  pair(*a.portal, *b.portal);
  renderer.Portals = {a.portal};
  addWitness({0, 0, -50});
  renderer._currentRenderCamera = eye;
  eye.transform().setRotation(
      Quaternion::euler(20, 0, 0));  // tilted, so one corner reaches deepest
  search(0.95f);                     // the window is 5 cm away, inside the near distance
  ASSERT_EQ(list().size(), 1u);
  EXPECT_FLOAT_EQ(list()[0]->near, 0.08f);
  eye.transform().setRotation(Quaternion::identity());
  search(0);
  // The fitted window is pushed 2.5 % further away: 0.01 short of it, plus the surface's offset.
  EXPECT_NEAR(list()[0]->near, 1.025f - 0.01f - 0.002f, 1e-4f);
  EXPECT_FLOAT_EQ(list()[0]->far, eye.farClipPlane());
}

TEST(RendererGeometry, ClosestPointOnRectangle) {
  QuietWorld world;
  PortalRenderer& r = world.createObject("R").addComponent<PortalRenderer>();
  const PortalRenderer::Corners square{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0},
                                       Vector3{1, 1, 0}};
  struct Case {
    Vector3 point;
    Vector3 expected;
  };
  const Case cases[] = {
      {{0.25f, 0.5f, 3}, {0.25f, 0.5f, 0}},  // over the inside: straight down
      {{2, 2, 1}, {1, 2, 0}},   // on the line through r1–r3, beyond the corner (first of a tie)
      {{1, 1, -2}, {1, 1, 0}},  // a corner counts as inside
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(r.ClosestPointOnRectangle(square, c.point), c.expected)) << c.point.toString();
  }
}

TEST(RendererGeometry, NearestPointOnLineAcceptsAnyDirectionLength) {
  const Vector3 base{1, 2, 3};
  EXPECT_EQ(PortalRenderer::NearestPointOnLine(base, Vector3::zero(), {7, 8, 9}), base);
  EXPECT_TRUE(near(PortalRenderer::NearestPointOnLine(base, {0, 0, 10}, {5, 5, 7}), {1, 2, 7}));
}

class NearClipping : public Search {
 protected:
  NearClipping() {
    renderer._currentRenderCamera = eye;
    PortalParts partner = makePortal(world, "B", {{100, 0, 0}});
    pair(*a.portal, *partner.portal);
  }
  PortalParts a = makePortal(
      world, "A", {{0, 0, 1}, Quaternion::identity(), Vector3::one(), Vector3::one(), true});
};

TEST_F(NearClipping, OffsetIsTheDeepestNearCornerBeyondTheSurface) {
  struct Case {
    float eyeZ;
    float offset;
  };
  // The test enlarges the near distance by 0.01: corners sit at eye z + 0.11.
  const Case cases[] = {
      {0.0f, 0.0f},    // nowhere near the trigger volume
      {0.85f, 0.0f},   // touching the volume, still in front of the surface
      {0.92f, 0.03f},  // 3 cm through
  };
  for (const Case& c : cases) {
    eye.transform().setPosition({0, 0, c.eyeZ});
    world.step(kFrame);
    EXPECT_NEAR(renderer.FindNearClippingOffset(eye, *a.portal, "recusiveFind"), c.offset, 1e-5f)
        << c.eyeZ;
    EXPECT_FLOAT_EQ(eye.nearClipPlane(), 0.1f);  // put back
  }
}

}  // namespace
}  // namespace Quendal::Luminarch::test
