// A sphere registered in a portal lights the surface up around the place where it is, on the
// GPU; released, it leaves the surface as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "portal/portal.h"
#include "portal/portal_affector_sphere.h"
#include "portal/portal_surface.h"
#include "tests/support/gl_context.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::Color;
using engine::Vector3;

class SphereOnTheSurface : public test_support::GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    {
      engine::World::BuildScope scope(world);
      mainCamera = &addCamera("Main", {0, 0, -2});
      engine::SceneObject& portalObject = world.createObject("Portal");
      portal = &portalObject.addComponent<Portal>();
      engine::MeshRenderer& quadRenderer =
          quad("Surface", {0, 0, 0}, material("Luminarch/Portals/PortalSurface"), 2);
      quadRenderer.transform().setParent(&portalObject.transform());
      surface = &quadRenderer.sceneObject().addComponent<PortalSurface>();
    }
    // The view through the surface: plain black, opaque.
    engine::Material& m = *surface->MyMaterialInstance();
    m.setTexture("_TexLeft", texture(1, 1, {Color::black()}));
    m.setInt("_ForceEye", 0);
    m.setFloat("_FadeColorBlend", 0);
    sphere = &world.createObject("Orb").addComponent<PortalAffectorSphere>();
    sphere->transform().setLocalScale(Vector3::one() * 0.5f);
  }

  // The shader's glow over black where the pixel's centre meets the surface (z = 0).
  Color expectedGlow(int x, int y, const Vector3& centre) const {
    const engine::Ray ray = mainCamera->viewportPointToRay(
        {(x + 0.5f) / test_support::kSize, (y + 0.5f) / test_support::kSize, 0});
    const Vector3 p = ray.origin + ray.direction * (-ray.origin.z / ray.direction.z);
    const float radius = 0.5f * sphere->transform().lossyScale().x;
    const float t = std::clamp(1 - Vector3::distance(p, centre) / (1.5f * radius), 0.0f, 1.0f);
    const float glow = 0.6f * t * t;
    return {0.55f * glow, 0.85f * glow, glow, 1};
  }

  engine::Camera* mainCamera = nullptr;
  Portal* portal = nullptr;
  PortalSurface* surface = nullptr;
  PortalAffectorSphere* sphere = nullptr;
};

TEST_F(SphereOnTheSurface, ItGlowsAroundTheSphereAndNowhereElse) {
  world.step(test_support::kFrame);
  EXPECT_TRUE(test_support::pixelIs(display(), 32, 32, Color::black()));

  sphere->SetIsInPortal(portal);
  world.step(test_support::kFrame);
  engine::Image image = display();
  // Near the sphere's centre up to 60 % of the glow colour over the view, fading out half a
  // radius beyond its rim; half a metre off, none.
  EXPECT_TRUE(test_support::pixelIs(image, 32, 32, expectedGlow(32, 32, Vector3::zero()), 3));
  EXPECT_TRUE(test_support::pixelIs(image, 36, 34, expectedGlow(36, 34, Vector3::zero()), 3));
  EXPECT_TRUE(test_support::pixelIs(image, 50, 32, Color::black()));

  // Moving, the glow goes with it.
  sphere->transform().setPosition({0.5f, 0, 0});
  world.step(test_support::kFrame);
  image = display();
  EXPECT_TRUE(test_support::pixelIs(image, 32, 32, Color::black()));
  EXPECT_FALSE(test_support::pixelIs(image, 45, 32, Color::black()));

  sphere->ExitPortal(portal);
  world.step(test_support::kFrame);
  image = display();
  EXPECT_TRUE(test_support::pixelIs(image, 45, 32, Color::black()));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
