/*
 * The public face of detail::PhysicsWorld, to which stepping, gravity, ray casts and ignore rules
 * are forwarded. Layer numbers are checked here before they reach the collision matrix.
 */
#include "engine/physics/physics.h"

#include <string>

#include "engine/physics/bullet/physics_world.h"
#include "engine/physics/collider.h"

namespace engine {

namespace {
bool validLayer(int layer) { return layer >= 0 && layer < Layers::kCount; }
}  // namespace

Physics::Physics(World& world) : impl_(std::make_unique<detail::PhysicsWorld>(world)) {}

// Defined here, where PhysicsWorld is a complete type, as the unique_ptr needs that to delete it.
Physics::~Physics() = default;

void Physics::fixedStep(float dt) { impl_->step(dt); }

Vector3 Physics::gravity() const { return impl_->gravity(); }

void Physics::setGravity(const Vector3& gravity) { impl_->setGravity(gravity); }

bool Physics::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, LayerMask mask, QueryTriggers triggers) {
  return impl_->raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
  return impl_->raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  impl_->setIgnore(a, b, ignore);
}

bool Physics::getIgnoreCollision(const Collider& a, const Collider& b) const {
  return impl_->ignored(a, b);
}

void Physics::ignoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!validLayer(layer1) || !validLayer(layer2)) {
    impl_->world().logger().error("ignoreLayerCollision: layers must be between 0 and 31, got " +
                                  std::to_string(layer1) + " and " + std::to_string(layer2));
    return;
  }
  // The matrix records which layers collide, the opposite of ignoring, so the flag is inverted
  // here and again when read back.
  impl_->setLayerCollision(layer1, layer2, !ignore);
}

bool Physics::getIgnoreLayerCollision(int layer1, int layer2) const {
  // An out-of-range layer counts as not ignored, and unlike the setter this logs nothing.
  if (!validLayer(layer1) || !validLayer(layer2)) return false;
  return !impl_->layersCollide(layer1, layer2);
}

bool Physics::computePenetration(const Collider& a, const Vector3& posA, const Quaternion& rotA,
                                 const Collider& b, const Vector3& posB, const Quaternion& rotB,
                                 Vector3& direction, float& distance) {
  // The narrow phase needs a dispatcher: borrow the colliders' world's.
  if (!a.isRegistered()) return false;
  return a.world().service<Physics>().impl_->penetration(a, posA, rotA, b, posB, rotB, direction,
                                                         distance);
}

void Physics::syncTransforms() {
  // Flushed on both sides of the push, so that work waiting from before goes first and anything
  // the push leaves waiting is handled before the caller's next query.
  impl_->flush();
  impl_->pushTransforms();
  impl_->flush();
}

}  // namespace engine
