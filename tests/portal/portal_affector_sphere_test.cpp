// Affector spheres: the pool of three property names, and the sphere's place written into the
// surface material of the portal it is registered in.
#include "portal/portal_affector_sphere.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::Vector4;
using Names = std::vector<std::string>;

class Spheres : public ::testing::Test {
 protected:
  Spheres() { pair(a, b); }

  PortalAffectorSphere& sphere(const std::string& name) {
    return world.createObject(name).addComponent<PortalAffectorSphere>();
  }
  engine::Material& surfaceMaterial(const TransportPortal& p) {
    return *p.surface->myMeshRenderer->sharedMaterial();
  }

  QuietWorld world;
  engine::LogCapture log{world.logger()};
  Names& pool = PortalAffectorSphere::statics(world)._shaderNames;
  TransportPortal a = makeTransportPortal(world, "A", {{0, 0, 0}, kFaceWest});
  TransportPortal b = makeTransportPortal(world, "B", {{10, 0, 0}, kFaceEast});
};

TEST_F(Spheres, ThreeNamesInTurnAndAWarningForTheFourth) {
  EXPECT_EQ(sphere("1").shaderName(), "_SphereParams1");
  EXPECT_EQ(sphere("2").shaderName(), "_SphereParams2");
  EXPECT_EQ(sphere("3").shaderName(), "_SphereParams3");
  EXPECT_FALSE(
      log.contains("a maximum of 3 portal affectors will have an effect on the portal shader"));
  PortalAffectorSphere& fourth = sphere("4");
  EXPECT_EQ(fourth.shaderName(), "unset");
  EXPECT_TRUE(
      log.contains("a maximum of 3 portal affectors will have an effect on the portal shader"));
  EXPECT_TRUE(pool.empty());
  // Registered in a portal it writes under its "unset" name: none of the three it may use.
  fourth.transform().setPosition({0.3f, 0.4f, 0});
  fourth.SetIsInPortal(a.portal);
  world.step(kFrame);
  const engine::Material& m = surfaceMaterial(a);
  for (const char* name : {"_SphereParams1", "_SphereParams2", "_SphereParams3"}) {
    EXPECT_EQ(m.getVector(name), Vector4{}) << name;
  }
  EXPECT_EQ(m.getVector("unset"), (Vector4{0.3f, 0.4f, 0, 1}));
}

TEST_F(Spheres, NamesComeBackInTheOrderOfDisabling) {
  PortalAffectorSphere& first = sphere("1");
  PortalAffectorSphere& second = sphere("2");
  EXPECT_EQ(pool, (Names{"_SphereParams3"}));
  first.setEnabled(false);
  EXPECT_EQ(pool, (Names{"_SphereParams3", "_SphereParams1"}));
  EXPECT_EQ(first.shaderName(), "_SphereParams1");  // it keeps its name
  EXPECT_EQ(sphere("3").shaderName(), "_SphereParams3");
  // A fourth waits for one to be disabled; a sphere that never had a name gives none back.
  PortalAffectorSphere& late = sphere("late");
  EXPECT_EQ(late.shaderName(), "_SphereParams1");
  PortalAffectorSphere& none = sphere("none");
  EXPECT_EQ(none.shaderName(), "unset");
  none.setEnabled(false);
  EXPECT_TRUE(pool.empty());
  second.setEnabled(false);
  EXPECT_EQ(pool, (Names{"_SphereParams2"}));
  // Re-enabled in the same frame, a sphere takes the front of the pool again.
  second.setEnabled(true);
  EXPECT_EQ(second.shaderName(), "_SphereParams2");
}

TEST_F(Spheres, WhileRegisteredItWritesItsPlaceAndSizeIntoThatPortalOnly) {
  PortalAffectorSphere& s = sphere("Orb");
  s.transform().setPosition({0.4f, 1, 2});
  s.transform().setLocalScale({0.3f, 0.5f, 0.5f});
  s.SetIsInPortal(a.portal);
  s.SetIsInPortal(a.portal);
  ASSERT_EQ(s.renderers.size(), 1u);
  EXPECT_EQ(s.renderers[0].get(), a.surface->myMeshRenderer.get());
  world.step(kFrame);
  EXPECT_EQ(surfaceMaterial(a).getVector("_SphereParams1"), (Vector4{0.4f, 1, 2, 0.3f}));
  EXPECT_EQ(surfaceMaterial(b).getVector("_SphereParams1"), Vector4{});

  // Disabled while registered: the last values stay until it is released.
  s.setEnabled(false);
  s.transform().setPosition({0, 0, 0});
  world.step(kFrame);
  EXPECT_EQ(surfaceMaterial(a).getVector("_SphereParams1"), (Vector4{0.4f, 1, 2, 0.3f}));
  s.ExitPortal(a.portal);
  EXPECT_EQ(surfaceMaterial(a).getVector("_SphereParams1"), (Vector4{999, 999, 999, 0.0001f}));
  EXPECT_TRUE(s.renderers.empty());
  EXPECT_EQ(s.inPortal(), nullptr);
}

TEST_F(Spheres, ThroughTheTransporterItIsRegisteredAndReleased) {
  SceneObject& orb = world.createObject("Orb");
  orb.transform().setPosition({0.5f, 0, 0});
  auto& s = orb.addComponent<PortalAffectorSphere>();
  a.transporter->ExternalTriggerEnter(orb, true);
  EXPECT_EQ(s.inPortal(), a.portal);
  world.step(kFrame);
  EXPECT_EQ(surfaceMaterial(a).getVector("_SphereParams1").x, 0.5f);
  a.transporter->ExternalTriggerExit(orb, true);
  EXPECT_EQ(surfaceMaterial(a).getVector("_SphereParams1"), (Vector4{999, 999, 999, 0.0001f}));
}

TEST_F(Spheres, LeavingAPortalWithoutASurfaceChangesNothing) {
  PortalAffectorSphere& s = sphere("Orb");
  s.SetIsInPortal(a.portal);
  a.portal->PortalSurface = nullptr;
  s.ExitPortal(a.portal);
  EXPECT_EQ(s.inPortal(), a.portal);
  EXPECT_EQ(s.renderers.size(), 1u);
}

}  // namespace
}  // namespace Quendal::Luminarch::test
