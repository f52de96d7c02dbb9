/*
 * Stores the capsule's settings and hands them out as a ColliderShape; each accepted change ends
 * in shapeChanged so that the physics side can follow.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/core/world.h"

namespace engine {

void CapsuleCollider::setCenter(const Vector3& center) {
  center_ = center;
  shapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = height;
  shapeChanged();
}

void CapsuleCollider::setDirection(int direction) {
  // Refused before anything is stored, so direction_ stays within 0 to 2. The logger belongs to
  // the world, hence the registration check.
  if (direction < 0 || direction > 2) {
    if (isRegistered()) {
      world().logger().error("CapsuleCollider direction must be 0 (x), 1 (y) or 2 (z)");
    }
    return;
  }
  direction_ = direction;
  shapeChanged();
}

ColliderShape CapsuleCollider::shapeDescription() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  s.height = height_;
  s.direction = direction_;
  return s;
}

}  // namespace engine
