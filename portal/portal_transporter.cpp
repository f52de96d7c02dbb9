/*
 * Tracks the objects inside a portal's trigger volume and hands them to the partner portal once
 * they cross the surface. Trigger events register and release objects through ExternalTriggerEnter
 * and ExternalTriggerExit, which keep separate collections for portalable objects, clones and
 * affector spheres. update() watches the portalable ones; on a crossing it registers the object
 * with the partner's transporter, which in turn releases it here, and then calls PortalFrom.
 * Initialise has to run first, since objects are not registered without the portal it finds.
 * Listeners run in the middle of these steps, so references are checked again after them.
 */
#include "portal/portal_transporter.h"

#include <algorithm>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "portal/clone_renderer.h"
#include "portal/portal.h"
#include "portal/portal_affector_sphere.h"
#include "portal/portal_surface.h"
#include "portal/portal_utils.h"
#include "portal/portalable_object.h"

namespace Quendal::Luminarch {

namespace {

// Callers rule out a null item first, because an entry whose object is gone would compare equal to
// null.
template <class T>
bool listed(const std::vector<engine::Ref<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(),
                     [item](const engine::Ref<T>& r) { return r.get() == item; });
}

// Removes the entry naming `item`; false when there is none.
template <class T>
bool unlist(std::vector<engine::Ref<T>>& list, const T* item) {
  const auto it = std::find_if(list.begin(), list.end(),
                               [item](const engine::Ref<T>& r) { return r.get() == item; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

// Only the event listeners are carried over. The lists of registered objects are not, so a copy
// does not claim objects that are inside the original's trigger.
PortalTransporter::PortalTransporter(const PortalTransporter& other)
    : engine::Component(other),
      OnObjectEnteredPortal(other.OnObjectEnteredPortal),
      OnObjectTransportedAwayFromHere(other.OnObjectTransportedAwayFromHere),
      OnObjectTransportedToHere(other.OnObjectTransportedToHere),
      OnObjectExitedPortal(other.OnObjectExitedPortal) {}

Quendal::Luminarch::Portal* PortalTransporter::GetPortal() const { return _portal.get(); }

// Missing components are reported but do not stop the setup. A collider that is present is forced
// to be a trigger.
void PortalTransporter::Initialise() {
  const std::string tag = PortalUtils::Colorize("[PORTALS] ", PortalUtils::DebugColors::Warn, true);
  const std::string& name = sceneObject().name();
  engine::Logger& log = world().logger();

  MyCollider = getComponent<engine::Collider>();
  if (engine::Collider* collider = MyCollider.get()) {
    collider->setIsTrigger(true);
  } else {
    log.warning(tag + name +
                " has a PortalTransporter Component but no trigger Collider, add a big enough "
                "Collider for things to hit it before reaching the actual portal.");
  }
  if (getComponent<engine::Rigidbody>() == nullptr) {
    log.warning(tag + name +
                " has a PortalTransporter Component but no RigidBody Component. Add a (Kinematic) "
                "Rigidbody Component to this GameObject.");
  }
  _portal = getComponentInParent<Quendal::Luminarch::Portal>();
  if (!_portal) {
    log.warning(tag + name +
                " has a PortalTransporter Component but no Portal Component, add a Portal "
                "Component to this or a parent GameObject.");
  }
}

// Physics entries are filtered by side, hand-overs are not: update() calls this on the partner
// before PortalFrom, so the object's position has not yet been carried over by that call.
void PortalTransporter::ExternalTriggerEnter(engine::SceneObject& other, bool fromPhysics) {
  Quendal::Luminarch::Portal* portal = _portal.get();
  if (portal == nullptr) return;
  // Held across the calls below, which run listeners.
  const engine::Ref<engine::SceneObject> entering(other);

  if (!fromPhysics) {
    // A hand-over: the object first leaves the side it comes from.
    Quendal::Luminarch::Portal* partner = portal->OtherPortal.get();
    // The partner of the receiving portal is the one the object comes from. Releasing it there
    // first keeps it from being registered on both sides.
    if (PortalTransporter* from = partner ? partner->PortalTransporter.get() : nullptr) {
      from->ExternalTriggerExit(other, false);
    }
  } else {
    // Only what comes in from the front of the surface.
    const PortalSurface* surface = portal->PortalSurface.get();
    if (surface == nullptr) return;
    // Local z below 0 is the front. The negated test also turns away an object exactly on the
    // surface or with a NaN position.
    if (!(surface->transform().inverseTransformPoint(other.transform().position()).z < 0.0f)) {
      return;
    }
  }

  // The hand-over's exit listeners may have destroyed the object, so it is checked before any
  // component is looked up; the same check is repeated after each later group of calls.
  if (!entering) return;
  PortalableObject* portalable = other.getComponent<PortalableObject>();
  // The list check makes a repeated entry harmless: a physics trigger that follows a hand-over
  // neither adds a second entry nor raises the event again.
  if (portalable != nullptr && portalable->isActiveAndEnabled() &&
      !listed(portalableObjects, portalable)) {
    portalableObjects.emplace_back(portalable);
    portalable->SetIsInPortal(portal);
    OnObjectEnteredPortal.invoke(portalable);
  }

  // The portal is checked again as well, because the raw pointer taken at the top is passed on
  // below.
  if (!entering || !_portal) return;
  CloneRenderer* clone = other.getComponent<CloneRenderer>();
  if (clone != nullptr && clone->isActiveAndEnabled() &&
      cloneObjects.insert(engine::Ref<CloneRenderer>(clone)).second) {
    clone->SetIsInPortal(portal, true);
  }

  if (!entering || !_portal) return;
  PortalAffectorSphere* sphere = other.getComponent<PortalAffectorSphere>();
  if (sphere != nullptr && sphere->isActiveAndEnabled() && !listed(portalAffectorSpheres, sphere)) {
    portalAffectorSpheres.emplace_back(sphere);
    sphere->SetIsInPortal(portal);
  }
}

// Each entry is removed before its object is notified, so a nested exit for the same object finds
// nothing and does not notify twice. An object that was never registered passes through without
// effect.
void PortalTransporter::ExternalTriggerExit(engine::SceneObject& other, bool fromPhysics,
                                            PortalReason /*reason*/) {
  Quendal::Luminarch::Portal* portal = _portal.get();
  const engine::Ref<engine::SceneObject> leaving(other);

  if (CloneRenderer* clone = other.getComponent<CloneRenderer>();
      clone != nullptr && cloneObjects.erase(engine::Ref<CloneRenderer>(clone)) > 0) {
    clone->ExitPortal(portal, fromPhysics);
  }

  if (!leaving) return;
  if (PortalableObject* portalable = other.getComponent<PortalableObject>();
      portalable != nullptr && unlist(portalableObjects, portalable)) {
    portalable->ExitPortal(portal);
    OnObjectExitedPortal.invoke(portalable);
  }

  if (!leaving) return;
  if (PortalAffectorSphere* sphere = other.getComponent<PortalAffectorSphere>();
      sphere != nullptr && unlist(portalAffectorSpheres, sphere)) {
    sphere->ExitPortal(portal);
  }
}

void PortalTransporter::onTriggerEnter(engine::Collider& other) {
  ExternalTriggerEnter(other.sceneObject(), true);
}

void PortalTransporter::onTriggerExit(engine::Collider& other) {
  ExternalTriggerExit(other.sceneObject(), true);
}

void PortalTransporter::update() {
  // Each object registered when the pass starts is examined once. A hand-over takes the object
  // out of the list: the one that moves into its place is examined next.
  std::size_t left = portalableObjects.size();
  std::size_t i = 0;
  while (i < portalableObjects.size() && left > 0) {
    // Looked up each time: the listeners below may take the portal or its surface away.
    Quendal::Luminarch::Portal* portal = _portal.get();
    const PortalSurface* surface = portal != nullptr ? portal->PortalSurface.get() : nullptr;
    if (surface == nullptr) return;
    --left;
    // A copy of the reference, because the hand-over below can erase the list element it came
    // from.
    const engine::Ref<PortalableObject> entry = portalableObjects[i];
    PortalableObject* object = entry.get();
    // Entry needs z below 0 and crossing needs z above 0, so an object exactly on the surface
    // waits. One that CanPortal() refuses stays listed and is asked again on the next update.
    if (object == nullptr ||
        !(surface->transform().inverseTransformPoint(object->transform().position()).z > 0.0f) ||
        !object->CanPortal()) {
      ++i;
      continue;
    }
    Quendal::Luminarch::Portal* partner = portal->OtherPortal.get();
    if (partner == nullptr || !partner->PortalSurface) {
      ++i;
      continue;
    }

    // The order matters to listeners: registration with the partner and its arrival event come
    // before PortalFrom, and the departure event comes after it. Without a transporter on the
    // partner, the object stays in this list.
    if (PortalTransporter* next = partner->PortalTransporter.get()) {
      next->ExternalTriggerEnter(object->sceneObject(), false);
      if (entry) next->OnObjectTransportedToHere.invoke(entry.get());
    }
    if (entry && _portal) entry->PortalFrom(portal, false);
    if (entry) OnObjectTransportedAwayFromHere.invoke(entry.get());

    // The size is tested first because listeners may have shortened the list. With A and B listed
    // and A handed over, B now sits at index 0, the identities differ, and i stays put.
    const bool stillHere =
        i < portalableObjects.size() && portalableObjects[i].identity() == entry.identity();
    if (stillHere) ++i;
  }
}

}  // namespace Quendal::Luminarch
