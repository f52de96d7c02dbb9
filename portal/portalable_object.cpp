/*
 * Moves an object through a portal in three steps: PreWarp raises its event and switches the
 * character controller off, PortalFrom sets scale, pose and velocities, and PostWarp raises its
 * event, switches the controller on and hands over the clone renderers. Followers listen to the
 * master's events, so its steps drive theirs, with force in place of the CanPortal check.
 * SetIsInPortal and ExitPortal frame the passage and open and close the wall to the object's
 * colliders. Listeners may destroy a portal, so Refs to it are tested again after an event.
 */
#include "portal/portalable_object.h"

#include <algorithm>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "portal/clone_renderer.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal/transform_target_of_portalable_object.h"
#include "portal/transform_through_portal.h"

namespace Quendal::Luminarch {

using engine::Quaternion;
using engine::Vector3;

const Quaternion PortalableObject::halfTurn = Quaternion::euler(0, 180, 0);

// The current portal, the collider list and the master tokens are left out because they belong to
// the source object; awake and enableStep find the copy's own colliders and subscriptions.
PortalableObject::PortalableObject(const PortalableObject& other)
    : engine::Component(other),
      TransformToPortal(other.TransformToPortal),
      PortallingEnabled(other.PortallingEnabled),
      OnEnterPortalCollider(other.OnEnterPortalCollider),
      OnPrePortalEvent(other.OnPrePortalEvent),
      OnPostPortalEvent(other.OnPostPortalEvent),
      OnExitPortalCollider(other.OnExitPortalCollider),
      IsMasterPortalableObject(other.IsMasterPortalableObject),
      PortalAlongWithMasterPortalable(other.PortalAlongWithMasterPortalable),
      RigidbodiesToPortal(other.RigidbodiesToPortal),
      ClonePositionToClosestPortal(other.ClonePositionToClosestPortal) {}

void PortalableObject::awake() {
  // Settled first, since the look-ups below and the marker in enableStep start from the moved
  // transform.
  if (!TransformToPortal) TransformToPortal = transform();
  Statics& s = statics(world());
  if (IsMasterPortalableObject && s.MasterPortalable && s.MasterPortalable.get() != this) {
    world().logger().error(
        "There appears to be a second MasterPortalableObject in the scene, there should be only "
        "one! (" +
        sceneObject().name() + ")");
  }
  // A second master is reported but still takes the role: the latest one to awake or be enabled
  // holds the slot.
  if (IsMasterPortalableObject) s.MasterPortalable = this;

  if (engine::Transform* moved = TransformToPortal.get()) {
    engine::SceneObject& target = moved->sceneObject();
    _characterController = target.getComponentInChildren<engine::CharacterController>();
    _rigidbody = target.getComponent<engine::Rigidbody>();
  }
  lookUpColliders();
}

void PortalableObject::lookUpColliders() {
  _colliders.clear();
  engine::Transform* moved = TransformToPortal.get();
  if (moved == nullptr) return;
  std::vector<engine::Collider*> found;
  moved->sceneObject().getComponentsInChildren(found, true);
  _colliders.assign(found.begin(), found.end());
}

void PortalableObject::onEnable() { enableStep(); }

// Again on the first frame: it subscribes objects that were enabled before the master existed.
void PortalableObject::start() { enableStep(); }

// Runs from both onEnable and start, so its steps can be repeated: an existing marker is reused,
// and old listeners are removed before new ones are added, or the follower would answer each
// master event twice. The marker goes on before CheckForParentPortalables, which counts markers.
void PortalableObject::enableStep() {
  if (engine::Transform* moved = TransformToPortal.get()) {
    engine::SceneObject& target = moved->sceneObject();
    auto* marker = target.getComponent<TransformTargetOfPortalableObject>();
    if (marker == nullptr) marker = &target.addComponent<TransformTargetOfPortalableObject>();
    marker->PortalableObject = this;
    _myTransformTargetOfPortalableObject = marker;
  }
  Statics& s = statics(world());
  if (IsMasterPortalableObject) s.MasterPortalable = this;
  PortalableObject* master = s.MasterPortalable.get();
  // Subscribes whether or not this object is a follower. The handlers test
  // PortalAlongWithMasterPortalable when an event comes, so the setting can be switched at run
  // time.
  if (master != nullptr && master != this) {
    unsubscribeFromMaster(*master);
    subscribeToMaster(*master);
  }
  CheckForParentPortalables();
}

void PortalableObject::onDisable() {
  Statics& s = statics(world());
  PortalableObject* master = s.MasterPortalable.get();
  if (master != nullptr && master != this) unsubscribeFromMaster(*master);
  if (IsMasterPortalableObject) s.MasterPortalable.reset();
}

void PortalableObject::subscribeToMaster(PortalableObject& master) {
  // The listeners keep a Ref and test it at each call, so an event that reaches a destroyed
  // follower does nothing.
  const engine::Ref<PortalableObject> self(this);
  masterTokens_[0] = master.OnEnterPortalCollider.addListener([self](Portal* portal) {
    if (PortalableObject* p = self.get()) p->OnMasterPortalEnterPortalCollider(portal);
  });
  masterTokens_[1] =
      master.OnExitPortalCollider.addListener([self](PortalableObject* m, Portal* portal) {
        if (PortalableObject* p = self.get()) p->OnMasterPortalExitPortalCollider(m, portal);
      });
  masterTokens_[2] = master.OnPrePortalEvent.addListener([self](PortalableObject* m, Portal* from) {
    if (PortalableObject* p = self.get()) p->OnMasterPortalablePreWarp(m, from);
  });
  masterTokens_[3] =
      master.OnPostPortalEvent.addListener([self](PortalableObject* m, Portal* from) {
        if (PortalableObject* p = self.get()) p->OnMasterPortalableWarped(m, from);
      });
  subscribedMaster_ = master;
}

void PortalableObject::unsubscribeFromMaster(PortalableObject& master) {
  // Tokens are unique: those of another master's events remove nothing here.
  master.OnEnterPortalCollider.removeListener(masterTokens_[0]);
  master.OnExitPortalCollider.removeListener(masterTokens_[1]);
  master.OnPrePortalEvent.removeListener(masterTokens_[2]);
  master.OnPostPortalEvent.removeListener(masterTokens_[3]);
  if (subscribedMaster_.get() == &master) {
    for (engine::ListenerToken& token : masterTokens_) token = {};
    subscribedMaster_.reset();
  }
}

// Walks up from the component's own object and counts the active objects that carry a marker. The
// object's own marker makes one, so only a second means nesting: a component on the head with its
// marker on the rig root counts 1, while a cube with its own marker held under that rig counts 2
// and cannot portal by itself.
void PortalableObject::CheckForParentPortalables() {
  int markers = 0;
  for (const engine::Transform* t = &transform(); t != nullptr; t = t->parent()) {
    const engine::SceneObject& o = t->sceneObject();
    if (o.activeInHierarchy() && o.getComponent<TransformTargetOfPortalableObject>() != nullptr) {
      ++markers;
    }
  }
  childOfAnotherPortalable = markers > 1;
}

// A follower answers false, so an unforced PortalFrom refuses it; OnMasterPortalableWarped moves
// it with force instead.
bool PortalableObject::CanPortal() const {
  return !childOfAnotherPortalable && PortallingEnabled && !PortalAlongWithMasterPortalable;
}

void PortalableObject::OnMasterPortalEnterPortalCollider(Portal* portal) {
  if (PortalAlongWithMasterPortalable) SetIsInPortal(portal);
}

void PortalableObject::OnMasterPortalExitPortalCollider(PortalableObject* /*masterObject*/,
                                                        Portal* /*portal*/) {}

// Runs inside the master's pre-move event, so the follower's controller is off before either
// object moves. OnMasterPortalableWarped comes once the master has been moved, and passes force
// because the pre-move steps are already done.
void PortalableObject::OnMasterPortalablePreWarp(PortalableObject* /*masterObject*/,
                                                 Portal* fromPortal) {
  if (PortalAlongWithMasterPortalable) PreWarp(fromPortal);
}

void PortalableObject::OnMasterPortalableWarped(PortalableObject* /*masterObject*/,
                                                Portal* fromPortal) {
  if (PortalAlongWithMasterPortalable) PortalFrom(fromPortal, true);
}

void PortalableObject::ignoreWall(const Portal& portal, bool ignore) {
  engine::Collider* wall = portal.wallCollider.get();
  if (wall == nullptr) return;
  auto& physics = world().service<engine::Physics>();
  for (const engine::Ref<engine::Collider>& c : _colliders) {
    if (engine::Collider* collider = c.get(); collider != nullptr && collider != wall) {
      physics.ignoreCollision(*collider, *wall, ignore);
    }
  }
}

// Leaves the partner first: after a passage from A to B, entering B calls ExitPortal(A), which
// makes A's wall solid again. Colliders are looked up anew after the event, so parts attached
// since awake pass the wall too. With PortallingEnabled off, the object still counts as in the
// portal but the wall is not opened for it.
void PortalableObject::SetIsInPortal(Portal* portal) {
  if (portal == nullptr) return;
  const engine::Ref<Portal> keep(portal);
  if (Portal* other = portal->OtherPortal.get()) ExitPortal(other);
  if (!keep) return;
  _inPortal = portal;
  OnEnterPortalCollider.invoke(portal);
  if (keep && PortallingEnabled && portal->wallCollider) {
    lookUpColliders();
    ignoreWall(*portal, true);
  }
}

// Clears _inPortal only while it is still this portal, so a late exit from A does not wipe an
// entry into B. The wall is restored even if PortallingEnabled was turned off in the meantime.
void PortalableObject::ExitPortal(Portal* portal) {
  if (portal == nullptr) return;
  const engine::Ref<Portal> keep(portal);
  if (_inPortal.get() == portal) _inPortal.reset();
  OnExitPortalCollider.invoke(this, portal);
  if (keep) ignoreWall(*portal, false);
}

void PortalableObject::PreWarp(Portal* fromPortal) {
  OnPrePortalEvent.invoke(this, fromPortal);
  if (engine::CharacterController* controller = _characterController.get()) {
    controller->setEnabled(false);
  }
}

bool PortalableObject::PortalFrom(Portal* fromPortal, bool force) {
  if (fromPortal == nullptr) return false;
  const engine::Ref<Portal> from(fromPortal);
  const engine::Ref<Portal> to = fromPortal->OtherPortal;
  if (!to || !fromPortal->PortalSurface || !to->PortalSurface) return false;

  if (!force) {
    if (!CanPortal()) return false;
    PreWarp(fromPortal);
  } else if (PortalTransporter* transporter = to->PortalTransporter.get()) {
    // A forced follower enters itself in the partner's list, at most once, because its move starts
    // from the master's event and not from a transporter handing it over.
    auto& list = transporter->portalableObjects;
    if (std::none_of(list.begin(), list.end(),
                     [this](const engine::Ref<PortalableObject>& r) { return r.get() == this; })) {
      list.emplace_back(this);
    }
  }
  // Listeners of the pre-move event may have broken the pair.
  if (!from || !to || !from->PortalSurface || !to->PortalSurface) return false;

  // Opened before the move, since the object may arrive overlapping the partner's wall and would
  // be pushed out of it. The source wall stays open until ExitPortal.
  ignoreWall(*to, true);

  const engine::Transform& source = from->PortalSurface->transform();
  const engine::Transform& destination = to->PortalSurface->transform();
  if (engine::Transform* moved = TransformToPortal.get()) {
    // A partner at scale 2 and a source at scale 1 give r = 2, so the object doubles; the way back
    // gives 0.5 and restores it. The x axis stands for all three, so this relies on uniformly
    // scaled portals.
    const float r = to->transform().lossyScale().x / from->transform().lossyScale().x;
    moved->setLocalScale(moved->localScale() * r);
    moved->setPositionAndRotation(
        TransformThroughPortal::point(source, destination, moved->position()),
        TransformThroughPortal::rotation(source, destination, moved->rotation()));
  }
  // Velocities are mapped as directions, not points, so the portals' positions do not enter into
  // them. Bodies in RigidbodiesToPortal get only this step, not a new pose. The moved object's own
  // body must not be listed there as well, or its velocity would be mapped twice.
  auto carry = [&](engine::Rigidbody& body) {
    body.setVelocity(TransformThroughPortal::direction(source, destination, body.velocity()));
    body.setAngularVelocity(
        TransformThroughPortal::direction(source, destination, body.angularVelocity()));
  };
  if (engine::Rigidbody* body = _rigidbody.get()) carry(*body);
  for (const engine::Ref<engine::Rigidbody>& extra : RigidbodiesToPortal) {
    if (engine::Rigidbody* body = extra.get()) carry(*body);
  }

  PostWarp(fromPortal);
  // A listener of the post-move event may have destroyed this object.
  if (isAlive()) sceneObject().sendMessage("OnWarped", transform().rotation());
  return true;
}

// The event comes first, so followers make their own move before this object's controller is on
// again. Clone renderers are searched for afterwards, which takes in what listeners attached or
// removed.
void PortalableObject::PostWarp(Portal* fromPortal) {
  const engine::Ref<Portal> from(fromPortal);
  OnPostPortalEvent.invoke(this, fromPortal);
  if (engine::CharacterController* controller = _characterController.get()) {
    controller->setEnabled(true);
  }
  childCloneRenderers = FindChildCloneRenderers();
  if (!from) return;
  for (const engine::Ref<CloneRenderer>& ref : childCloneRenderers) {
    CloneRenderer* clone = ref.get();
    if (clone == nullptr || !from) continue;
    if (PortalTransporter* leaving = from->PortalTransporter.get())
      leaving->cloneObjects.erase(ref);
    clone->ExitPortal(from.get(), false);

    // Read again on each pass, because the calls on a clone may have changed the pair.
    Portal* to = from ? from->OtherPortal.get() : nullptr;
    PortalTransporter* arriving = to != nullptr ? to->PortalTransporter.get() : nullptr;
    const engine::Collider* volume = arriving != nullptr ? arriving->MyCollider.get() : nullptr;
    if (volume == nullptr || !ref) continue;
    std::vector<engine::Collider*> colliders;
    clone->sceneObject().getComponents(colliders);
    const engine::Transform& at = clone->transform();
    const engine::Transform& volumeAt = arriving->transform();
    for (const engine::Collider* collider : colliders) {
      Vector3 direction;
      float distance = 0;
      // The poses are passed in from the transforms just moved. A clone already overlapping the
      // partner's volume is registered at once, without waiting for a trigger report, and one
      // overlapping collider is enough.
      if (engine::Physics::computePenetration(*collider, at.position(), at.rotation(), *volume,
                                              volumeAt.position(), volumeAt.rotation(), direction,
                                              distance)) {
        clone->SetIsInPortal(to, false);
        arriving->cloneObjects.insert(ref);
        break;
      }
    }
  }
}

std::vector<engine::Ref<CloneRenderer>> PortalableObject::FindChildCloneRenderers() const {
  std::vector<engine::Ref<CloneRenderer>> out;
  const engine::Transform* moved = TransformToPortal.get();
  if (moved == nullptr) return out;
  std::vector<CloneRenderer*> found;
  moved->sceneObject().getComponentsInChildren(found, true);
  out.assign(found.begin(), found.end());
  return out;
}

void PortalableObject::lateUpdate() {
  if (ClonePositionToClosestPortal) placeProxy();
}

void PortalableObject::placeProxy() {
  // Used without a test because lateUpdate has made it. When no complete pair is found, the proxy
  // stays where it was last put.
  engine::Transform* proxy = ClonePositionToClosestPortal.get();
  const Vector3 p = transform().position();
  Portal* portal = PortalRenderer::FindClosestPortalInAllRenderers(world(), p);
  if (portal == nullptr) return;
  Portal* partner = portal->OtherPortal.get();
  if (partner == nullptr || !portal->PortalSurface || !partner->PortalSurface) return;
  const float r = partner->transform().lossyScale().x / portal->transform().lossyScale().x;
  // A world scale goes into a local one, so the size is right only if the proxy's parents are
  // unscaled: world scale 1.5 with r = 2 gives 3.
  proxy->setLocalScale(transform().lossyScale() * r);
  const engine::Transform& source = portal->PortalSurface->transform();
  const engine::Transform& destination = partner->PortalSurface->transform();
  proxy->setPositionAndRotation(
      TransformThroughPortal::point(source, destination, p),
      TransformThroughPortal::rotation(source, destination, transform().rotation()));
}

}  // namespace Quendal::Luminarch
