/*
 * Ties a collider component to the physics back end: enabling adds it, disabling removes it and
 * destroying makes the back end forget it. A non-null record_ means the back end knows the
 * collider, so changes and queries without one do nothing or return an empty result.
 */
#include "engine/physics/collider.h"

#include "engine/core/world.h"
#include "engine/physics/bullet/physics_world.h"
#include "engine/physics/physics.h"

namespace engine {

// record_ is left at null, so two colliders never share one record.
Collider::Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_) {}

Collider::~Collider() = default;

void Collider::setIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::shapeChanged() {
  // Passes true because the shape or trigger setting changed; a new parent passes false.
  if (record_) world().service<Physics>().backend().colliderChanged(*this, true);
}

Bounds Collider::bounds() const {
  if (!record_) return {};
  return world().service<Physics>().backend().bounds(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!record_) return nullptr;
  return world().service<Physics>().backend().attachedBody(*this);
}

void Collider::onEnable() { world().service<Physics>().backend().addCollider(*this); }

void Collider::onDisable() {
  // During the world's teardown the service may be gone only if this never registered.
  if (auto* physics = world().findService<Physics>()) physics->backend().removeCollider(*this);
}

void Collider::onDestroy() {
  if (auto* physics = world().findService<Physics>()) physics->backend().forgetCollider(*this);
}

void Collider::onTransformParentChanged() {
  if (record_) world().service<Physics>().backend().colliderChanged(*this, false);
}

}  // namespace engine
