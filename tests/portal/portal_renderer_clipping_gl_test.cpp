// The near-plane cover drawn for real: a camera so close to a portal with a transporter that its
// near plane reaches through the surface still sees the partner side, looking straight along
// the surface's normal or tilted, in mono and in stereo.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "tests/support/gl_context.h"
#include "tests/support/headset.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::StereoEye;
using engine::Vector3;

constexpr int kHiddenLayer = 12;

// Portal A at the origin faces the camera (−z); its partner B stands 100 m away with a red wall
// 5 m in front of it. The camera stands 5 cm in front of A, its near plane 10 cm away.
class CloseToAPortal : public test_support::GlSceneTest {
 protected:
  void build(bool stereo, const Quaternion& look) {
    if (stereo) test_support::startHeadset(world);
    engine::World::BuildScope scope(world);
    camera = &addCamera("Main", {0, 0, -0.05f}, Color::black());
    camera->sceneObject().setTag("MainCamera");
    camera->setNearClipPlane(0.1f);
    camera->transform().setRotation(look);
    Portal& a = makePortal("A", {0, 0, 0}, 0);
    Portal& b = makePortal("B", {100, 0, 0}, kHiddenLayer);
    a.OtherPortal = b;
    b.OtherPortal = a;
    quad("RedWall", {100, 0, -5}, colored("Mindful/Unlit", {1, 0, 0, 1}), 40)
        .transform()
        .setRotation(Quaternion::euler(0, 180, 0));
    portals = &world.createObject("PortalRenderer").addComponent<PortalRenderer>();
    PortalRenderer& renderer_ = *portals;
    renderer_.Portals = {engine::Ref<Portal>(a)};
    renderer_.recursions = 1;
    renderer_.RenderTheseLayers = engine::kAllLayers & ~engine::layerBit(kHiddenLayer);
  }

  // A 4 × 4 m surface with a transporter whose trigger reaches 0.5 m out of its front.
  Portal& makePortal(const std::string& name, Vector3 at, int layer) {
    engine::SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    auto& portal = o.addComponent<Portal>();
    engine::SceneObject& s = world.createObject(name + " Surface", &o.transform());
    s.setLayer(layer);
    s.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world, 4, 4));
    s.addComponent<engine::MeshRenderer>().setSharedMaterial(
        material("Luminarch/Portals/PortalSurface"));
    s.addComponent<PortalSurface>().maxRenderingDistance = 50;
    engine::SceneObject& t = world.createObject(name + " Transporter", &o.transform());
    t.setLayer(engine::Layers::kIgnoreRaycast);
    auto& box = t.addComponent<engine::BoxCollider>();
    box.setSize({4, 4, 1});
    box.setCenter({0, 0, -0.25f});
    t.addComponent<engine::Rigidbody>().setIsKinematic(true);
    t.addComponent<PortalTransporter>();
    return portal;
  }

  engine::Camera* camera = nullptr;
  PortalRenderer* portals = nullptr;
};

struct View {
  const char* name;
  bool stereo;
  Quaternion look;
};

void PrintTo(const View& view, std::ostream* os) { *os << view.name; }

class CloseToAPortalViews : public CloseToAPortal, public ::testing::WithParamInterface<View> {};

// Without a view the cover would show the surface's empty texture (white), and past the cover
// the camera's black background; through the pair the whole view is the red wall.
TEST_P(CloseToAPortalViews, ThePartnerSideFillsTheView) {
  build(GetParam().stereo, GetParam().look);
  test_support::stepFrames(world, 3);
  ASSERT_FALSE(portals->cameraMatricesInOrder.empty());
  const std::vector<StereoEye> eyes =
      GetParam().stereo ? std::vector<StereoEye>{StereoEye::Left, StereoEye::Right}
                        : std::vector<StereoEye>{StereoEye::Mono};
  for (const StereoEye eye : eyes) {
    const engine::Image image = display(eye);
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{3, 3}, std::pair{60, 3},
                               std::pair{3, 60}, std::pair{60, 60}}) {
      EXPECT_TRUE(test_support::pixelIs(image, x, y, {1, 0, 0, 1}, 8))
          << "eye " << static_cast<int>(eye) << " at " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    MonoAndStereo, CloseToAPortalViews,
    ::testing::Values(View{"MonoStraightOn", false, Quaternion::identity()},
                      View{"MonoTilted20", false, Quaternion::euler(20, 0, 0)},
                      View{"StereoStraightOn", true, Quaternion::identity()},
                      View{"StereoTilted20", true, Quaternion::euler(0, 20, 0)}),
    [](const ::testing::TestParamInfo<View>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace Quendal::Luminarch::test
