// The physics service of a world: owns the simulation, runs one step per physics step of the
// frame and answers scene queries. Per step: colliders and bodies moved by code are pushed to
// the simulation, it advances by the fixed step, dynamic bodies write their poses back to their
// transforms, then trigger callbacks are delivered.
//
// Layers: a collider's layer is its scene object's; the layer collision matrix applies to
// contacts and triggers, ray masks to casts. A body's contacts use its own object's layer.
#pragma once

#include <memory>

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Collider;

namespace detail {
class PhysicsWorld;
}  // namespace detail

class Physics : public System {
 public:
  explicit Physics(World& world);
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  void fixedStep(float dt) override;

  Vector3 gravity() const;
  void setGravity(const Vector3& gravity);

  // The nearest collider along the ray within maxDistance whose layer is in mask (by default
  // every layer but "Ignore Raycast"). Colliders the ray starts inside are not reported. A zero
  // direction hits nothing.
  bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
               float maxDistance = mathf::kInfinity, LayerMask mask = kDefaultRaycastLayers,
               QueryTriggers triggers = QueryTriggers::Collide);
  bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = mathf::kInfinity,
               LayerMask mask = kDefaultRaycastLayers,
               QueryTriggers triggers = QueryTriggers::Collide);

  // Contacts and triggers between these two colliders (for colliders that are parts of a body,
  // between the bodies they make up) stop until restored. Kept while the colliders live.
  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool getIgnoreCollision(const Collider& a, const Collider& b) const;
  // The layer collision matrix: symmetric, every pair collides by default.
  void ignoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool getIgnoreLayerCollision(int layer1, int layer2) const;

  // True when a at (posA, rotA) and b at (posB, rotB) overlap; then direction (unit) and
  // distance give the shortest translation of a that separates them. Scale is each collider's
  // transform's lossy scale.
  static bool computePenetration(const Collider& a, const Vector3& posA, const Quaternion& rotA,
                                 const Collider& b, const Vector3& posB, const Quaternion& rotB,
                                 Vector3& direction, float& distance);

  // Pushes transforms moved by code to the simulation now, for queries between steps.
  void syncTransforms();

  detail::PhysicsWorld& backend() { return *impl_; }

 private:
  std::unique_ptr<detail::PhysicsWorld> impl_;
};

}  // namespace engine
