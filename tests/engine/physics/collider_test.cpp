/*
 * Checks that changes to transforms, meshes and enabled flags reach the physics side, mostly by
 * casting a ray and comparing the hit distance. A change made through a transform or mesh becomes
 * visible after a physics step or an explicit syncTransforms, so the tests advance the world or
 * sync before they cast again. Gravity and layer settings are covered at the end.
 */
#include <gtest/gtest.h>

#include "engine/geometry/mesh_geometry.h"
#include "physics_fixture.h"

namespace engine::test {
namespace {

TEST_F(PhysicsTest, CollidersFollowTheirTransformsWhenCodeMovesThem) {
  BoxCollider& wall = box("wall", {0, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));

  wall.transform().setPosition({0, 0, 8});
  // A frame of 1/72 s is shorter than the 0.02 s step and can pass without one; two frames last
  // about 0.028 s.
  frames(2);  // the next physics step pushes the new pose
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

  // Scale rebuilds the shape; syncTransforms pushes without waiting for a step.
  wall.transform().setLocalScale({1, 1, 3});
  physics.syncTransforms();
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The depth is now 3, so the near face is at 8 - 1.5 = 6.5.
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);

  // A part moved relative to its body moves inside the body's compound shape.
  SceneObject& root = object("body", {10, 0, 0});
  // Kinematic, so gravity does not pull the body out of the ray's path.
  root.addComponent<Rigidbody>().setIsKinematic(true);
  SceneObject& child = object("part", {10, 0, 5}, &root.transform());
  child.addComponent<BoxCollider>();
  child.transform().setLocalPosition({0, 0, 3});
  frames(2);
  ASSERT_TRUE(physics.raycast({10, 0, 0}, {0, 0, 1}, hit));
  // The part went from z = 5 to z = 3, and its near face is half a unit closer.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_EQ(hit.collider->attachedRigidbody(), root.getComponent<Rigidbody>());
}

TEST_F(PhysicsTest, BoundsAndAttachedBodyFollowTheColliderState) {
  SceneObject& o = object("box", {1, 2, 3});
  o.transform().setRotation(Quaternion::euler(0, 45, 0));
  auto& b = o.addComponent<BoxCollider>();
  b.setSize({2, 1, 2});
  const Bounds bounds = b.bounds();
  EXPECT_TRUE(approximatelyEqual(bounds.center, {1, 2, 3}, 1e-4f));
  // Turned by 45 degrees, the 2 by 2 footprint reaches half its diagonal, sqrt(2), along x and z;
  // the height is unaffected.
  EXPECT_TRUE(approximatelyEqual(bounds.extents, {1.41421f, 0.5f, 1.41421f}, 1e-3f));
  EXPECT_EQ(b.attachedRigidbody(), nullptr);

  auto& rb = o.addComponent<Rigidbody>();
  EXPECT_EQ(b.attachedRigidbody(), &rb);
  rb.setEnabled(false);
  // A disabled body counts as no body, although the component is still there.
  EXPECT_EQ(b.attachedRigidbody(), nullptr);

  b.setEnabled(false);
  EXPECT_EQ(b.bounds().extents, Vector3::zero());
}

TEST_F(PhysicsTest, MeshColliderRebuildsWhenTheMeshChanges) {
  MeshGeometry& mesh = world.createAsset<MeshGeometry>();
  auto& collider = object("ground", {0, 0, 0}).addComponent<MeshCollider>();
  collider.setSharedMesh(&mesh);
  RaycastHit hit;
  EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, -1, 0}, hit));  // an empty mesh has no shape

  mesh.setVertices({{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}});
  // In this order the edge cross product of each triangle points up, matching the normal expected
  // below.
  mesh.setTriangles({0, 2, 1, 0, 3, 2});
  frames(2);
  ASSERT_TRUE(physics.raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  EXPECT_TRUE(approximatelyEqual(hit.normal, {0, 1, 0}, 1e-4f));

  // A dynamic body lands on it.
  Rigidbody& rb = ball("ball", {0, 3, 0});
  rb.setUseGravity(true);
  seconds(2.0f);
  // The surface is at y = 1 and the ball's radius is 0.5.
  EXPECT_NEAR(rb.transform().position().y, 1.5f, 0.05f);
}

TEST_F(PhysicsTest, GravityIsSettableAndLayerIndicesAreChecked) {
  EXPECT_TRUE(approximatelyEqual(physics.gravity(), {0, -9.81f, 0}));
  physics.setGravity({0, 0, 2});
  Rigidbody& rb = ball("ball", {0, 0, 0});
  rb.setUseGravity(true);
  seconds(1.0f);
  EXPECT_NEAR(rb.velocity().z, 2.0f, 1e-3f);

  LogCapture capture(world.logger());
  physics.ignoreLayerCollision(3, 32);
  EXPECT_TRUE(capture.containsSubstring("between 0 and 31"));
  // The rejected call must change nothing: neither the invalid pair nor a valid one such as 3 and
  // 4 becomes ignored.
  EXPECT_FALSE(physics.getIgnoreLayerCollision(3, 32));
  EXPECT_FALSE(physics.getIgnoreLayerCollision(3, 4));
}

}  // namespace
}  // namespace engine::test
