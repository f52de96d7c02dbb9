/*
 * Stores a box's center and size; setters write before calling shapeChanged, so shapeDescription
 * then returns the new values.
 */
#include "engine/physics/box_collider.h"

namespace engine {

void BoxCollider::setCenter(const Vector3& center) {
  center_ = center;
  shapeChanged();
}

void BoxCollider::setSize(const Vector3& size) {
  size_ = size;
  shapeChanged();
}

ColliderShape BoxCollider::shapeDescription() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center_;
  s.size = size_;
  return s;
}

}  // namespace engine
