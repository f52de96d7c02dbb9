// Portal pairs with trigger volumes for the tests of objects passing through portals: a portal
// object with its 1 × 1 surface quad and a transporter child (box trigger in front of the
// surface, kinematic body), objects with a portalable component, and an event log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "portal/portal.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal/portalable_object.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace Quendal::Luminarch::test {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using engine::World;
using test_support::kFrame;
using test_support::near;
using test_support::QuietWorld;

// Turned about y by these, a surface (front = local −z) faces +x, −x or +z.
inline const Quaternion kFaceWest = Quaternion::euler(0, -90, 0);   // front toward +x
inline const Quaternion kFaceEast = Quaternion::euler(0, 90, 0);    // front toward −x
inline const Quaternion kFaceNorth = Quaternion::euler(0, 180, 0);  // front toward +z

struct TransportPortal {
  Portal* portal = nullptr;
  PortalSurface* surface = nullptr;
  PortalTransporter* transporter = nullptr;  // null when made without one
  engine::BoxCollider* trigger = nullptr;
};

struct TransportOptions {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  Vector3 portalScale = Vector3::one();
  bool transporter = true;
  // The trigger reaches this far in front of the surface and a quarter of it behind.
  float depth = 1.0f;
};

inline TransportPortal makeTransportPortal(World& world, const std::string& name,
                                           const TransportOptions& o = {}) {
  World::BuildScope scope(world);
  SceneObject& portalObject = world.createObject(name);
  portalObject.transform().setPositionAndRotation(o.position, o.rotation);
  portalObject.transform().setLocalScale(o.portalScale);
  TransportPortal out;
  out.portal = &portalObject.addComponent<Portal>();

  SceneObject& surfaceObject = world.createObject(name + " Surface", &portalObject.transform());
  surfaceObject.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world));
  engine::Shader* shader = world.service<engine::Shaders>().find("Luminarch/Portals/PortalSurface");
  surfaceObject.addComponent<engine::MeshRenderer>().setSharedMaterial(
      world.createAsset<engine::Material>(shader));
  out.surface = &surfaceObject.addComponent<PortalSurface>();

  if (o.transporter) {
    SceneObject& volume = world.createObject(name + " Transporter", &portalObject.transform());
    out.trigger = &volume.addComponent<engine::BoxCollider>();
    out.trigger->setSize({1, 1, o.depth * 1.25f});
    out.trigger->setCenter({0, 0, -o.depth * 0.375f});
    volume.addComponent<engine::Rigidbody>().setIsKinematic(true);
    out.transporter = &volume.addComponent<PortalTransporter>();
  }
  return out;
}

inline void pair(const TransportPortal& a, const TransportPortal& b) {
  a.portal->OtherPortal = b.portal;
  b.portal->OtherPortal = a.portal;
}

// An object with a small sphere collider and a portalable component; with a body it falls and
// flies, without one it is moved by code.
inline PortalableObject& makePortalable(World& world, const std::string& name,
                                        const Vector3& position, bool body = false,
                                        engine::Transform* parent = nullptr) {
  World::BuildScope scope(world);
  SceneObject& o = world.createObject(name, parent);
  o.transform().setPosition(position);
  o.addComponent<engine::SphereCollider>().setRadius(0.05f);
  if (body) {
    auto& rb = o.addComponent<engine::Rigidbody>();
    rb.setUseGravity(false);
  }
  return o.addComponent<PortalableObject>();
}

// What happened, in order, as "who: what object" lines.
struct EventLog {
  std::vector<std::string> lines;

  void watch(PortalTransporter& t, const std::string& who) {
    auto add = [this, who](const char* what) {
      return [this, who, what](PortalableObject* o) {
        lines.push_back(who + " " + what + " " + (o ? o->sceneObject().name() : "none"));
      };
    };
    t.OnObjectExitedPortal.addListener(add("OnObjectExitedPortal"));
    t.OnObjectEnteredPortal.addListener(add("OnObjectEnteredPortal"));
    t.OnObjectTransportedToHere.addListener(add("OnObjectTransportedToHere"));
    t.OnObjectTransportedAwayFromHere.addListener(add("OnObjectTransportedAwayFromHere"));
  }
  void watch(PortalableObject& p) {
    const std::string name = p.sceneObject().name();
    p.OnPrePortalEvent.addListener(
        [this, name](PortalableObject*, Portal*) { lines.push_back(name + " pre-move"); });
    p.OnPostPortalEvent.addListener(
        [this, name](PortalableObject*, Portal*) { lines.push_back(name + " post-move"); });
  }
};

}  // namespace Quendal::Luminarch::test
