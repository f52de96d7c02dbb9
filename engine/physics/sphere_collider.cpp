/*
 * Stores a sphere's centre and radius, calls shapeChanged() after each is set, and fills in a
 * shape description from them on request.
 */
#include "engine/physics/sphere_collider.h"

namespace engine {

void SphereCollider::setCenter(const Vector3& center) {
  center_ = center;
  shapeChanged();
}

void SphereCollider::setRadius(float radius) {
  radius_ = radius;
  shapeChanged();
}

ColliderShape SphereCollider::shapeDescription() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center_;
  s.radius = radius_;
  return s;
}

}  // namespace engine
