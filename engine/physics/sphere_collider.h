// A sphere in the object's own frame; non-uniform scale uses the largest axis.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  SphereCollider(const SphereCollider&) = default;

  const Vector3& center() const { return center_; }
  void setCenter(const Vector3& center);
  float radius() const { return radius_; }
  void setRadius(float radius);

  ColliderShape shapeDescription() const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

}  // namespace engine
