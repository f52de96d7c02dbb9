// Lets an object pass through a portal pair: the portal's transporter registers it while it is in
// the trigger volume and, once it is behind the surface, teleports it to the partner. The moved
// transform may be another than the component's own (the rig root for a component on the head);
// the velocities of its rigid bodies go through the pair too, its colliders pass through the
// portal's wall, its clone renderers are handed over. One object can be the master that other
// objects follow through every portal it takes, and a proxy can be kept at the mirrored place
// behind the nearest portal.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"

namespace engine {
class CharacterController;
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Quendal::Luminarch {

class CloneRenderer;
class Portal;
class TransformTargetOfPortalableObject;

class PortalableObject : public engine::Component {
 public:
  // The master every follower goes along with, shared by the world's portalable objects.
  struct Statics {
    explicit Statics(engine::World& /*world*/) {}
    engine::Ref<PortalableObject> MasterPortalable;
  };
  static Statics& statics(engine::World& world) { return world.service<Statics>(); }

  // A half turn about the up axis, as in the mapping through a pair.
  static const engine::Quaternion halfTurn;

  PortalableObject() = default;
  // Scene settings and bindings; the copy finds its own parts and subscriptions.
  PortalableObject(const PortalableObject& other);

  // --- Scene settings and state, in declaration order ---
  engine::Ref<engine::Transform> TransformToPortal;  // empty: the component's own transform
  bool PortallingEnabled = true;
  engine::Event<Quendal::Luminarch::Portal*> OnEnterPortalCollider;
  engine::Event<PortalableObject*, Quendal::Luminarch::Portal*> OnPrePortalEvent;
  engine::Event<PortalableObject*, Quendal::Luminarch::Portal*> OnPostPortalEvent;
  engine::Event<PortalableObject*, Quendal::Luminarch::Portal*> OnExitPortalCollider;
  bool IsMasterPortalableObject = false;
  bool PortalAlongWithMasterPortalable = false;
  engine::Ref<Quendal::Luminarch::Portal> _inPortal;
  engine::Ref<TransformTargetOfPortalableObject> _myTransformTargetOfPortalableObject;
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::CharacterController> _characterController;
  std::vector<engine::Ref<engine::Collider>> _colliders;
  std::vector<engine::Ref<engine::Rigidbody>> RigidbodiesToPortal;
  std::vector<engine::Ref<CloneRenderer>> childCloneRenderers;
  bool childOfAnotherPortalable = false;
  engine::Ref<engine::Transform> ClonePositionToClosestPortal;

  // The same fields under the names older scene code gave them.
  engine::Ref<engine::Transform>& TransformToTransport() { return TransformToPortal; }
  bool& AllowTransporting() { return PortallingEnabled; }
  auto& OnPreWarpEvent() { return OnPrePortalEvent; }
  auto& OnPostWarpEvent() { return OnPostPortalEvent; }
  bool& PortalWithMasterPortalable() { return PortalAlongWithMasterPortalable; }

  bool EnablePortalAlongWithMasterPortalable() const { return PortalAlongWithMasterPortalable; }
  void EnablePortalAlongWithMasterPortalable(bool on) { PortalAlongWithMasterPortalable = on; }
  bool SetPortallingEnabled() const { return PortallingEnabled; }
  void SetPortallingEnabled(bool on) { PortallingEnabled = on; }

  // Not nested in another portalable object, allowed to move, and not a follower.
  virtual bool CanPortal() const;
  // Moves the object from `fromPortal` to its partner; false when it refuses. With force the
  // checks and the pre-move steps are skipped (a follower moved with the master).
  virtual bool PortalFrom(Quendal::Luminarch::Portal* fromPortal, bool force);
  virtual void SetIsInPortal(Quendal::Luminarch::Portal* portal);
  virtual void ExitPortal(Quendal::Luminarch::Portal* portal);
  virtual std::vector<engine::Ref<CloneRenderer>> FindChildCloneRenderers() const;
  void CheckForParentPortalables();

 protected:
  void awake() override;
  void onEnable() override;
  void start() override;
  void lateUpdate() override;
  void onDisable() override;
  void onTransformParentChanged() override { CheckForParentPortalables(); }

  virtual void OnMasterPortalExitPortalCollider(PortalableObject* masterObject,
                                                Quendal::Luminarch::Portal* portal);
  virtual void OnMasterPortalEnterPortalCollider(Quendal::Luminarch::Portal* portal);
  virtual void OnMasterPortalablePreWarp(PortalableObject* masterObject,
                                         Quendal::Luminarch::Portal* fromPortal);
  virtual void OnMasterPortalableWarped(PortalableObject* masterObject,
                                        Quendal::Luminarch::Portal* fromPortal);
  virtual void PreWarp(Quendal::Luminarch::Portal* fromPortal);
  virtual void PostWarp(Quendal::Luminarch::Portal* fromPortal);

 private:
  void enableStep();
  void lookUpColliders();
  void ignoreWall(const Quendal::Luminarch::Portal& portal, bool ignore);
  void subscribeToMaster(PortalableObject& master);
  void unsubscribeFromMaster(PortalableObject& master);
  void placeProxy();

  // The four subscriptions to a master's events, and whose events they are.
  engine::Ref<PortalableObject> subscribedMaster_;
  engine::ListenerToken masterTokens_[4];
};

}  // namespace Quendal::Luminarch
