/*
 * Checks ray queries: which collider is chosen, and what the hit record says about it. The fixture
 * lines up three boxes on the z axis, and its tests vary range, layer mask, trigger handling and
 * starting point to select among them. The last test uses the plain physics fixture instead and
 * gives each shape kind its own lane. Casts follow object creation directly, with no world step
 * between, so new colliders must be visible to queries at once.
 */
#include <gtest/gtest.h>

#include "engine/geometry/mesh_geometry.h"
#include "physics_fixture.h"

namespace engine::test {
namespace {

// Two boxes straight ahead of the origin along +z: the near one on the default layer, the far
// one on the room layer, and a trigger in front of both.
class RaycastTest : public PhysicsTest {
 protected:
  // Unit boxes put the near faces at z = 1.5 for the trigger, 4.5 for the near box and 9.5 for the
  // far one; the expected distances come from these.
  RaycastTest() {
    near_ = &box("near", {0, 0, 5});
    far_ = &box("far", {0, 0, 10}, Vector3::one(), Layers::kRoom);
    trigger_ = &box("trigger", {0, 0, 2}, Vector3::one(), Layers::kWater);
    trigger_->setIsTrigger(true);
  }
  BoxCollider* near_;
  BoxCollider* far_;
  BoxCollider* trigger_;
};

TEST_F(RaycastTest, ReportsTheNearestHitThatPassesMaskLengthAndTriggerFilters) {
  // Clears just the trigger's layer bit, so both solid boxes stay on the mask.
  const LayerMask noTriggerLayer = kAllLayers & ~layerBit(Layers::kWater);
  struct Case {
    const char* name;
    float maxDistance;
    LayerMask mask;
    QueryTriggers triggers;
    Collider* expected;  // null: no hit
    float distance;
  };
  // The limits 4.4 and 4.6 bracket the near face at 4.5. With the trigger's layer masked out, the
  // too-short ray has nothing left to hit.
  const Case cases[] = {
      {"trigger first", mathf::kInfinity, kAllLayers, QueryTriggers::Collide, trigger_, 1.5f},
      {"triggers ignored", mathf::kInfinity, kAllLayers, QueryTriggers::Ignore, near_, 4.5f},
      {"trigger layer masked", mathf::kInfinity, noTriggerLayer, QueryTriggers::Collide, near_,
       4.5f},
      {"near layer masked", mathf::kInfinity, layerBit(Layers::kRoom), QueryTriggers::Collide, far_,
       9.5f},
      {"too short", 4.4f, noTriggerLayer, QueryTriggers::Collide, nullptr, 0},
      {"just long enough", 4.6f, noTriggerLayer, QueryTriggers::Collide, near_, 4.5f},
      {"nothing on the mask", mathf::kInfinity, layerBit(Layers::kUI), QueryTriggers::Collide,
       nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // The direction has length 3, yet limits and distances are expected in world units, so its
    // length must not scale them.
    const bool found =
        physics.raycast({0, 0, 0}, {0, 0, 3}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.collider, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along +z, so the hit point's z equals the distance.
    EXPECT_TRUE(approximatelyEqual(hit.point, {0, 0, c.distance}, 1e-3f)) << hit.point.toString();
    EXPECT_TRUE(approximatelyEqual(hit.normal, {0, 0, -1}, 1e-3f)) << hit.normal.toString();
    EXPECT_EQ(hit.rigidbody, nullptr);
    // With no body attached, the hit's transform is the collider's own.
    EXPECT_EQ(hit.transform, &c.expected->transform());
  }
}

TEST_F(RaycastTest, RayOverloadAndDegenerateRays) {
  RaycastHit hit;
  EXPECT_TRUE(physics.raycast(Ray({0, 0, 20}, {0, 0, -1}), hit));
  EXPECT_EQ(hit.collider, far_);
  // Coming from z = 20 the ray meets the back face of the far box at 10.5.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  // A zero direction or a zero length is a plain miss.
  EXPECT_FALSE(physics.raycast({0, 0, 0}, Vector3::zero(), hit));
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit, 0.0f));
  EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, 0, 1}, hit));  // passes above everything
  // A collider the ray starts inside is not reported; the next one is.
  ASSERT_TRUE(physics.raycast({0, 0, 5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, far_);
  // From the center of the near box at z = 5 to the far box's face at 9.5.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(RaycastTest, HitOnABodyPartReportsTheBodyAndItsTransform) {
  // At x = 3 the ray stays clear of the fixture's boxes, which end at x = 0.5.
  SceneObject& root = object("body", {3, 0, 0});
  auto& rb = root.addComponent<Rigidbody>();
  rb.setIsKinematic(true);
  SceneObject& child = object("part", {3, 0, 4}, &root.transform());
  auto& part = child.addComponent<SphereCollider>();

  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({3, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, &part);
  EXPECT_EQ(hit.rigidbody, &rb);
  // The transform is the body's here, not that of the child holding the collider; code that needs
  // the part itself has to go through hit.collider.
  EXPECT_EQ(hit.transform, &root.transform());
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(PhysicsTest, EachShapeKindIsHitAtItsSurface) {
  // Shapes at x = 0, z = 5 in their own lane (y), hit by a ray along +z from z = 0.
  auto lane = [&](const std::string& name, float y) -> SceneObject& {
    return object(name, {0, y, 5});
  };
  lane("sphere", 0).addComponent<SphereCollider>().setRadius(0.75f);
  auto& capsule = lane("capsule", 10).addComponent<CapsuleCollider>();
  capsule.setDirection(2);  // lies along the ray: its cap is at 5 - 1
  SceneObject& scaled = lane("scaled", 20);
  // Scaling makes the box 3 deep, so its face is at 5 - 1.5 = 3.5.
  scaled.transform().setLocalScale({1, 1, 3});
  scaled.addComponent<BoxCollider>();
  SceneObject& offset = lane("offset", 30);
  // The shape's center moves to z = 3 while the object stays at 5, which puts the face at 2.5.
  offset.addComponent<BoxCollider>().setCenter({0, 0, -2});
  MeshGeometry& quad = world.createAsset<MeshGeometry>();
  quad.setVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
  // The edge cross product of these triangles points along +z, the same way as the ray, yet the
  // loop expects -z: the normal reported for a mesh must face the ray's origin.
  quad.setTriangles({0, 1, 2, 0, 2, 3});
  lane("mesh", 40).addComponent<MeshCollider>().setSharedMesh(&quad);

  struct Case {
    float y;
    float distance;
  };
  // Lanes are 10 apart and no shape reaches more than 1 from its lane in y, so each ray can meet
  // only its own shape.
  for (const Case& c :
       {Case{0, 4.25f}, Case{10, 4.0f}, Case{20, 3.5f}, Case{30, 2.5f}, Case{40, 5.0f}}) {
    SCOPED_TRACE(c.y);
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, c.y, 0}, {0, 0, 1}, hit, 100.0f));
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    EXPECT_TRUE(approximatelyEqual(hit.normal, {0, 0, -1}, 1e-2f)) << hit.normal.toString();
  }
}

}  // namespace
}  // namespace engine::test
