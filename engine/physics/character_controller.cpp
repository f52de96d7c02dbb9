/*
 * Holds the settings of an upright capsule and passes move() on to the physics back end, keeping
 * the returned flags and velocity for later queries. Radius, height and center alter the shape and
 * so call shapeChanged, while slope limit, step offset and skin width are just stored.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/bullet/physics_world.h"
#include "engine/physics/physics.h"

namespace engine {

void CharacterController::setRadius(float radius) {
  radius_ = std::max(radius, 0.0f);
  shapeChanged();
}

void CharacterController::setHeight(float height) {
  height_ = std::max(height, 0.0f);
  shapeChanged();
}

void CharacterController::setCenter(const Vector3& center) {
  center_ = center;
  shapeChanged();
}

void CharacterController::setSlopeLimit(float degrees) {
  slopeLimit_ = mathf::clamp(degrees, 0.0f, 180.0f);
}

void CharacterController::setStepOffset(float offset) { stepOffset_ = std::max(offset, 0.0f); }

void CharacterController::setSkinWidth(float width) { skinWidth_ = std::max(width, 0.0001f); }

CollisionFlags CharacterController::move(const Vector3& motion) {
  // Without a record nothing moves, and flags_ and velocity_ keep the values of the last real
  // move.
  if (!record()) {
    if (isRegistered())
      world().logger().warning("CharacterController.move called on an inactive controller");
    return CollisionFlags::None;
  }
  Vector3 displacement;
  flags_ = world().service<Physics>().backend().moveController(*this, motion, displacement);
  const float dt = world().time().deltaTime();
  // Uses the distance covered, not the one asked for: 0.1 units in 0.02 s gives 5. A zero frame
  // time gives zero instead of a division by zero.
  velocity_ = dt > 0 ? displacement / dt : Vector3::zero();
  return flags_;
}

ColliderShape CharacterController::shapeDescription() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  s.direction = 1;
  return s;
}

}  // namespace engine
