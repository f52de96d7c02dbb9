// Portal views drawn for real on the headless GPU context, read back at known pixels.
#include "engine/render/render_texture_pool.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "tests/engine/render/gl/gl_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::Color;
using engine::Vector3;

constexpr int kHiddenLayer = 12;

// A camera 3 m in front of portal A looks through it; A's partner B stands 100 m away with a red
// wall 5 m in front of it and a green card between B and the place the portal camera lands.
class PortalPairGl : public engine::test::GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    // As a scene is built: the portals find their surfaces once the whole tree exists.
    engine::World::BuildScope scope(world);
    camera = &addCamera("Main", {0, 0, -3});
    camera->sceneObject().setTag("MainCamera");
    camera->setNearClipPlane(0.1f);

    a = &makePortal("A", {0, 0, 0});
    b = &makePortal("B", {100, 0, 0});
    a->OtherPortal = b;
    b->OtherPortal = a;
    // Both face +z, toward where the portal camera lands (B's local z 3).
    const engine::Quaternion facingPlusZ = engine::Quaternion::euler(0, 180, 0);
    quad("RedWall", {100, 0, -5}, colored("Mindful/Unlit", {1, 0, 0, 1}), 20)
        .transform()
        .setRotation(facingPlusZ);
    // Behind B, between it and the portal camera: only the oblique near plane at B keeps it out.
    quad("GreenCard", {100, 0, 1.5f}, colored("Mindful/Unlit", {0, 1, 0, 1}), 4)
        .transform()
        .setRotation(facingPlusZ);

    renderer = &world.createObject("PortalRenderer").addComponent<PortalRenderer>();
    renderer->Portals = {engine::Ref<Portal>(*a)};
    renderer->recursions = 1;
    // The portal textures keep their default 512 × 512, unlike the 64 × 64 display: the view must
    // fill the whole texture whatever the display's size.
    renderer->RenderTheseLayers = engine::kAllLayers & ~engine::layerBit(kHiddenLayer);
  }

  Portal& makePortal(const std::string& name, Vector3 at) {
    engine::SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    auto& portal = o.addComponent<Portal>();
    engine::SceneObject& s = world.createObject(name + " Surface", &o.transform());
    s.setLayer(name == "B" ? kHiddenLayer : 0);  // the partner's own quad stays out of A's view
    s.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world, 2, 2));
    auto& mr = s.addComponent<engine::MeshRenderer>();
    mr.setSharedMaterial(material("Luminarch/Portals/PortalSurface"));
    auto& surface = s.addComponent<PortalSurface>();
    surface.maxRenderingDistance = 50;
    return portal;
  }

  engine::Camera* camera = nullptr;
  Portal* a = nullptr;
  Portal* b = nullptr;
  PortalRenderer* renderer = nullptr;
};

TEST_F(PortalPairGl, TheCameraSeesWhatStandsInFrontOfThePartnerWhereThePortalIs) {
  for (int i = 0; i < 3; ++i) world.step(engine::test::kFrame);
  const engine::Image image = display();
  // The middle of the view is the portal: the red wall beyond B, the green card clipped away.
  EXPECT_TRUE(engine::test::pixelIs(image, engine::test::kSize / 2, engine::test::kSize / 2,
                                    {1, 0, 0, 1}, 8));
  // Outside the 2 m portal (the view is 3.5 m high there) the camera sees its own black background.
  EXPECT_TRUE(engine::test::pixelIs(image, 2, 2, {0, 0, 0, 1}, 8));
  EXPECT_TRUE(a->PortalSurface->_currentTexLeft);
}

TEST_F(PortalPairGl, OutOfRangeNothingIsRenderedAndNoTextureAllocated) {
  // The ceiling portal at energy volume 0: a rendering distance of 0.
  a->PortalSurface->maxRenderingDistance = 0;
  int passes = 0;
  renderer->onStartRendering.addListener([&] { ++passes; });
  for (int i = 0; i < 3; ++i) world.step(engine::test::kFrame);
  EXPECT_EQ(passes, 0);
  EXPECT_TRUE(renderer->_pooledTextures.empty());
  EXPECT_EQ(world.service<engine::RenderTexturePool>().size(), 0u);
  EXPECT_FALSE(a->PortalSurface->_currentTexLeft);
}

}  // namespace
}  // namespace Quendal::Luminarch::test
