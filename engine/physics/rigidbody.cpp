/*
 * Keeps a body's settings and passes changes to the physics back end. With record_ null,
 * velocities live in the members here; once it is set, they are read from and written to the
 * Bullet body it points to. Forces and torques are only summed, one sum per mode, until
 * clearPending() empties them. Enabling and disabling the component add the body to the back end
 * and remove it.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/bullet/physics_world.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {
constexpr float kMinMass = 1e-7f;
}  // namespace

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::settingsChanged() {
  // Without a record there is no body to update; the setters have stored the value before calling
  // this.
  if (record_) world().service<Physics>().backend().bodyChanged(*this);
}

void Rigidbody::setMass(float mass) {
  // Keeps the mass above zero so that its inverse stays finite: setMass(0) stores 1e-7.
  mass_ = std::max(mass, kMinMass);
  settingsChanged();
}

void Rigidbody::setDrag(float drag) { drag_ = std::max(drag, 0.0f); }

void Rigidbody::setAngularDrag(float drag) { angularDrag_ = std::max(drag, 0.0f); }

void Rigidbody::setUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  settingsChanged();
}

void Rigidbody::setIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  settingsChanged();
}

Vector3 Rigidbody::velocity() const {
  return record_ ? detail::fromBt(record_->rb->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(const Vector3& velocity) {
  if (!record_) {
    velocity_ = velocity;
    return;
  }
  record_->rb->setLinearVelocity(detail::toBt(velocity));
  // Bullet does not wake a sleeping body when its velocity is set, so a new motion would have no
  // effect until something else woke it. A zero velocity leaves a resting body asleep.
  if (velocity.sqrMagnitude() > 0) record_->rb->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  return record_ ? detail::fromBt(record_->rb->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vector3& velocity) {
  if (!record_) {
    angularVelocity_ = velocity;
    return;
  }
  record_->rb->setAngularVelocity(detail::toBt(velocity));
  if (velocity.sqrMagnitude() > 0) record_->rb->activate(true);
}

void Rigidbody::addForce(const Vector3& force, ForceMode mode) {
  // Calls of the same mode add up: forces (1, 0, 0) and (2, 0, 0) leave (3, 0, 0) in force_. Mass
  // plays no part here.
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      acceleration_ += force;
      break;
    case ForceMode::Impulse:
      impulse_ += force;
      break;
    case ForceMode::VelocityChange:
      velocityChange_ += force;
      break;
  }
  hasPending_ = true;
}

void Rigidbody::addTorque(const Vector3& torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      torque_ += torque;
      break;
    case ForceMode::Acceleration:
      angularAcceleration_ += torque;
      break;
    case ForceMode::Impulse:
      angularImpulse_ += torque;
      break;
    case ForceMode::VelocityChange:
      angularVelocityChange_ += torque;
      break;
  }
  hasPending_ = true;
}

void Rigidbody::clearPending() {
  // The sums must be emptied together with the flag, or old pushes would be counted again with the
  // next ones.
  force_ = acceleration_ = impulse_ = velocityChange_ = Vector3::zero();
  torque_ = angularAcceleration_ = angularImpulse_ = angularVelocityChange_ = Vector3::zero();
  hasPending_ = false;
}

bool Rigidbody::isSleeping() const {
  // A body with no record, or one outside the world, reports false although nothing simulates it.
  return record_ && record_->inWorld && !record_->rb->isActive();
}

void Rigidbody::wakeUp() {
  if (record_) record_->rb->activate(true);
}

void Rigidbody::onEnable() { world().service<Physics>().backend().addBody(*this); }

void Rigidbody::onDisable() {
  // Physics is looked up as optional here, unlike in onEnable(); when it is absent there is
  // nothing to remove the body from.
  if (auto* physics = world().findService<Physics>()) physics->backend().removeBody(*this);
}

}  // namespace engine
