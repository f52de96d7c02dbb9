// The base of every collision shape on a scene object: the trigger flag, world bounds and the
// rigid body it belongs to. The shape exists in the physics world while the collider is enabled;
// it is scaled by the transform's lossy scale.
#pragma once

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"

namespace engine {

class MeshGeometry;
class Rigidbody;

namespace detail {
struct ColliderRecord;
class PhysicsWorld;
}  // namespace detail

// The shape a collider asks the physics back end for, in its own units before scaling.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vector3 center;
  Vector3 size = Vector3::one();
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // capsule axis: 0 = x, 1 = y, 2 = z
  const MeshGeometry* mesh = nullptr;
};

class Collider : public Component {
 public:
  Collider() = default;
  // Settings only: the copy makes its own physics shape when it is enabled.
  Collider(const Collider& other);
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);

  // World axis-aligned box around the shape at the transform's current pose; empty while the
  // collider is not in the physics world.
  Bounds bounds() const;
  // The enabled body this collider is part of (on its object or an ancestor), or none.
  Rigidbody* attachedRigidbody() const;

  virtual ColliderShape shapeDescription() const = 0;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onTransformParentChanged() override;

  // Subclasses call this when a setting that shapes the collider changes.
  void shapeChanged();
  // The character controller is a collider that moves itself.
  virtual bool isController() const { return false; }

  detail::ColliderRecord* record() const { return record_; }

 private:
  friend class detail::PhysicsWorld;

  bool isTrigger_ = false;
  detail::ColliderRecord* record_ = nullptr;
};

}  // namespace engine
