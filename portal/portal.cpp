/*
 * Links a portal to its surface and transporter, switches it on and off at a wall, and carries
 * rays to its partner. Initialise() runs whenever the component is enabled, and PortalRay() relies
 * on the surface found there, both on this portal and on the partner. A missing part is logged as
 * a warning and doesn't stop the rest.
 */
#include "portal/portal.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal/portal_utils.h"
#include "portal/transform_through_portal.h"

namespace Quendal::Luminarch {

const engine::Quaternion Portal::halfTurn = engine::Quaternion::euler(0, 180, 0);

void Portal::Initialise() {
  // The qualified name is needed because the member PortalSurface hides the class of the same name
  // in here.
  PortalSurface = getComponentInChildren<Quendal::Luminarch::PortalSurface>();
  PortalTransporter = getComponentInChildren<Quendal::Luminarch::PortalTransporter>();
  const std::string tag = PortalUtils::Colorize("[PORTALS] ", PortalUtils::DebugColors::Warn, true);
  if (!PortalSurface) {
    world().logger().warning(tag + sceneObject().name() +
                             " has a Portal Component but no PortalSurface Component, add a "
                             "PortalSurface Component to this or a child GameObject.");
  }
  if (Quendal::Luminarch::PortalTransporter* t = PortalTransporter.get()) {
    t->Initialise();
  } else {
    world().logger().warning(tag + sceneObject().name() +
                             " has a Portal Component but no PortalTransporter Component, "
                             "transporting through this portal won't be possible until you add "
                             "a PortalTransporter Component.");
  }
}

bool Portal::Place(engine::Collider& wall, const engine::Vector3& pos,
                   const engine::Quaternion& rot) {
  wallCollider = wall;
  transform().setPositionAndRotation(pos, rot);
  // Activated last, so that anything this sets off already sees the new wall and pose.
  sceneObject().setActive(true);
  return true;
}

// The wall, pose and partner are kept; a later Place() switches the same object on again.
void Portal::Remove() { sceneObject().setActive(false); }

void Portal::PortalRay(engine::Ray& ray) const {
  const Quendal::Luminarch::PortalSurface* entry = PortalSurface.get();
  const Portal* partner = OtherPortal.get();
  const Quendal::Luminarch::PortalSurface* exit = partner ? partner->PortalSurface.get() : nullptr;
  // Without both surfaces there is no mapping, and the caller's ray is left as it was.
  if (!entry || !exit) return;
  const engine::Transform& s = entry->transform();
  const engine::Transform& d = exit->transform();
  ray.origin = TransformThroughPortal::point(s, d, ray.origin);
  // A direction is carried as a rotation: look along it, map that rotation, then take its forward
  // axis. The up vector sets only the roll, which doesn't alter forward.
  const engine::Quaternion look =
      engine::Quaternion::lookRotation(ray.direction, engine::Vector3::up());
  ray.direction =
      (TransformThroughPortal::rotation(s, d, look) * engine::Vector3::forward()).normalized();
}

}  // namespace Quendal::Luminarch
