// Clones drawn for real: an object half-way through a portal shows the part still in front of
// the entry there and the part that has passed through at the partner, each side clipped at its
// surface on the GPU; a skinned object's clone shows its current pose.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "portal/clone_renderer.h"
#include "portal/portal.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal/portalable_object.h"
#include "tests/engine/render/skinned_test_support.h"
#include "tests/support/gl_context.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBackground{0, 0, 0.5f, 1};

// Portal A at the origin and its partner B 100 m along x, both facing −z (their fronts), with no
// drawn surfaces: only objects and clones show. One camera is moved from one side to the other.
class ClonesOnScreen : public test_support::GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    engine::World::BuildScope scope(world);
    camera = &addCamera("Main", {0, 0, 0}, kBackground);
    a = &makePortal("A", {0, 0, 0});
    b = &makePortal("B", {100, 0, 0});
    a->OtherPortal = b;
    b->OtherPortal = a;
  }

  Portal& makePortal(const std::string& name, Vector3 at) {
    engine::SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    auto& portal = o.addComponent<Portal>();
    world.createObject(name + " Surface", &o.transform()).addComponent<PortalSurface>();
    engine::SceneObject& t = world.createObject(name + " Transporter", &o.transform());
    auto& box = t.addComponent<engine::BoxCollider>();
    box.setSize({2, 2, 2});
    t.addComponent<engine::Rigidbody>().setIsKinematic(true);
    t.addComponent<PortalTransporter>();
    return portal;
  }

  // The camera at `from` looking at `at`; the pixel where a world point shows.
  void lookFrom(const Vector3& from, const Vector3& at) {
    camera->transform().setPosition(from);
    camera->transform().lookAt(at);
  }
  std::pair<int, int> pixelOf(const Vector3& p) const {
    const Vector3 v = camera->worldToViewportPoint(p);
    return {static_cast<int>(v.x * test_support::kSize),
            static_cast<int>(v.y * test_support::kSize)};
  }
  ::testing::AssertionResult shows(const engine::Image& image, const Vector3& p, Color c) const {
    const auto [x, y] = pixelOf(p);
    return test_support::pixelIs(image, x, y, c, 8);
  }

  engine::Camera* camera = nullptr;
  Portal* a = nullptr;
  Portal* b = nullptr;
};

TEST_F(ClonesOnScreen, HalfWayThroughEachSideShowsItsOwnHalfClippedAtItsSurface) {
  // A bar across A's plane: its red half still in front of A (z < 0), its green half through.
  engine::SceneObject& bar = world.createObject("Bar");
  bar.transform().setPosition({0, 0, -0.01f});
  bar.addComponent<engine::SphereCollider>().setRadius(0.05f);
  bar.addComponent<PortalableObject>();
  auto& clone = bar.addComponent<CloneRenderer>();
  engine::Mesh& block = engine::createCubeMesh(world);
  for (const auto& [name, z, color] :
       {std::tuple{"Front", -0.25f, kRed}, std::tuple{"Back", 0.25f, kGreen}}) {
    engine::SceneObject& half = world.createObject(name, &bar.transform());
    half.transform().setLocalPosition({0, 0, z + 0.01f});
    half.transform().setLocalScale({0.3f, 0.3f, 0.5f});
    half.addComponent<engine::MeshFilter>().setSharedMesh(block);
    half.addComponent<engine::MeshRenderer>().setSharedMaterial(colored("Mindful/Unlit", color));
  }
  clone.setEnabled(false);
  clone.setEnabled(true);  // builds its clone with both halves
  a->PortalTransporter->ExternalTriggerEnter(bar, true);
  ASSERT_EQ(clone.inPortal(), a);
  world.step(test_support::kFrame);

  // From the side at A: the red half, and nothing beyond 2 cm behind A's surface.
  lookFrom({3, 0, 0}, {0, 0, 0});
  world.step(test_support::kFrame);
  engine::Image image = display();
  EXPECT_TRUE(shows(image, {0, 0, -0.3f}, kRed));
  EXPECT_TRUE(shows(image, {0, 0, 0.3f}, kBackground));
  EXPECT_TRUE(shows(image, {0, 0, 0.1f}, kBackground));

  // From the side at B: the green half that went through, out of B's front; the red half,
  // mapped behind B, is clipped.
  lookFrom({103, 0, 0}, {100, 0, 0});
  world.step(test_support::kFrame);
  image = display();
  EXPECT_TRUE(shows(image, {100, 0, -0.3f}, kGreen));
  EXPECT_TRUE(shows(image, {100, 0, 0.3f}, kBackground));
  EXPECT_TRUE(shows(image, {100, 0, 0.1f}, kBackground));

  // Out of the portal the object is whole again and the clone gone.
  a->PortalTransporter->ExternalTriggerExit(bar, true);
  world.step(test_support::kFrame);
  image = display();
  EXPECT_TRUE(shows(image, {100, 0, -0.3f}, kBackground));
  lookFrom({3, 0, 0}, {0, 0, 0});
  world.step(test_support::kFrame);
  image = display();
  EXPECT_TRUE(shows(image, {0, 0, 0.3f}, kGreen));
  EXPECT_TRUE(shows(image, {0, 0, -0.3f}, kRed));
}

TEST_F(ClonesOnScreen, TheCloneOfASkinnedArmShowsItsCurrentPose) {
  // The arm reaches through A along +z: the upper arm in front, the elbow on the plane, the
  // forearm through.
  engine::test::Arm arm = engine::test::makeArm(world, {0, 0, -1}, 0, Quaternion::euler(0, -90, 0));
  arm.renderer->setSharedMaterial(colored("Mindful/Unlit", kGreen));
  auto& clone = arm.root->addComponent<CloneRenderer>();
  clone.SetIsInPortal(a, true);

  // At B the forearm comes out of the front, along −z, the upper arm clipped behind.
  lookFrom({103, 0.5f, -0.5f}, {100, 0.3f, -0.5f});
  world.step(test_support::kFrame);
  engine::Image image = display();
  EXPECT_TRUE(shows(image, {100, 0, -0.8f}, kGreen));
  EXPECT_TRUE(shows(image, {100, 0, 0.6f}, kBackground));

  // Bent up by 45°, the clone's forearm rises from the elbow toward the camera's side.
  engine::test::bendArm(arm, 45);
  world.step(test_support::kFrame);
  image = display();
  EXPECT_TRUE(shows(image, {100, 0.55f, -0.55f}, kGreen));
  EXPECT_TRUE(shows(image, {100, 0, -0.9f}, kBackground));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
