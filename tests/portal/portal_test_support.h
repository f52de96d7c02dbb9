// Small scenes for the portal renderer tests: portals with their surface quads (and optionally a
// trigger volume), paired both ways, cameras, and tolerant vector comparison.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/primitives.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"

namespace Quendal::Luminarch::test {

using engine::Camera;
using engine::Quaternion;
using engine::Vector3;
using engine::World;

inline constexpr float kFrame = 1.0f / 72.0f;

// A world whose log goes only to captures, from its first line on.
class QuietWorld : public World {
 public:
  QuietWorld() { logger().removeStandardErrorSink(); }
};
// A surface's front faces its local −z: turned half round, it faces +z.
inline const Quaternion kFacingPlusZ = Quaternion::euler(0, 180, 0);

inline ::testing::AssertionResult near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-4f) {
  if (Vector3::distance(actual, expected) < tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.toString() << " != " << expected.toString();
}

struct PortalParts {
  Portal* portal;
  PortalSurface* surface;
  engine::MeshRenderer* renderer;
  engine::BoxCollider* trigger;  // null without a trigger volume
};

struct PortalOptions {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  Vector3 surfaceScale = Vector3::one();
  Vector3 portalScale = Vector3::one();
  bool trigger = false;  // a transporter with a box trigger around the surface
};

// A portal object with a 1 × 1 surface quad as a child at its origin.
inline PortalParts makePortal(World& world, const std::string& name, const PortalOptions& o) {
  World::BuildScope scope(world);
  engine::SceneObject& portalObject = world.createObject(name);
  portalObject.transform().setPositionAndRotation(o.position, o.rotation);
  portalObject.transform().setLocalScale(o.portalScale);
  auto& portal = portalObject.addComponent<Portal>();

  engine::SceneObject& surfaceObject =
      world.createObject(name + " Surface", &portalObject.transform());
  surfaceObject.transform().setLocalScale(o.surfaceScale);
  surfaceObject.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world));
  auto& renderer = surfaceObject.addComponent<engine::MeshRenderer>();
  engine::Shader* shader = world.service<engine::Shaders>().find("Luminarch/Portals/PortalSurface");
  renderer.setSharedMaterial(world.createAsset<engine::Material>(shader));
  auto& surface = surfaceObject.addComponent<PortalSurface>();

  engine::BoxCollider* trigger = nullptr;
  if (o.trigger) {
    engine::SceneObject& volume =
        world.createObject(name + " Transporter", &portalObject.transform());
    trigger = &volume.addComponent<engine::BoxCollider>();
    trigger->setIsTrigger(true);
    trigger->setSize({1, 1, 0.5f});
    volume.addComponent<PortalTransporter>();
  }
  return {&portal, &surface, &renderer, trigger};
}

inline void pair(Portal& a, Portal& b) {
  a.OtherPortal = &b;
  b.OtherPortal = &a;
}

inline Camera& makeCamera(World& world, const std::string& name, const Vector3& position,
                          const Quaternion& rotation = Quaternion::identity(),
                          const std::string& tag = "Untagged") {
  engine::SceneObject& object = world.createObject(name);
  object.setTag(tag);
  object.transform().setPositionAndRotation(position, rotation);
  auto& camera = object.addComponent<Camera>();
  camera.setNearClipPlane(0.1f);
  return camera;
}

inline engine::NullRenderBackend& nullBackend(World& world) {
  return dynamic_cast<engine::NullRenderBackend&>(
      world.service<engine::RenderPipeline>().backend());
}

}  // namespace Quendal::Luminarch::test
