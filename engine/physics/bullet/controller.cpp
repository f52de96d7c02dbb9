// Character controller motion: capsule sweeps that stop a skin width short of what they hit,
// in three passes (up by the step height, sideways with sliding, down), after pushing the
// capsule out of anything it starts inside.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/bullet/physics_world.h"

namespace engine::detail {

namespace {

constexpr float kMinMove = 1e-6f;
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;

// Nearest blocking hit of the swept capsule; surfaces it moves away from do not block, so a
// capsule resting on the floor can still lift off it.
struct ControllerSweep final : btCollisionWorld::ClosestConvexResultCallback {
  ControllerSweep(const PhysicsWorld& w, const ColliderRecord& self, const btVector3& from,
                  const btVector3& to)
      : ClosestConvexResultCallback(from, to),
        world(w),
        controller(self),
        direction((to - from).normalized()) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.collidesWithController(
        controller, *static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const btVector3 n =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  const PhysicsWorld& world;
  const ColliderRecord& controller;
  btVector3 direction;
};

// The deepest overlap of the capsule, with the normal turned to push the capsule out.
struct ControllerContacts final : btCollisionWorld::ContactResultCallback {
  ControllerContacts(const PhysicsWorld& w, const ColliderRecord& self)
      : world(w), controller(self) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.collidesWithController(
        controller, *static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < deepest) {
      deepest = cp.getDistance();
      normal = w0->getCollisionObject() == controller.object.get() ? cp.m_normalWorldOnB
                                                                   : -cp.m_normalWorldOnB;
    }
    return 0;
  }

  const PhysicsWorld& world;
  const ColliderRecord& controller;
  btScalar deepest = 0;
  btVector3 normal{0, 0, 0};
};

}  // namespace

bool PhysicsWorld::sweepController(const ColliderRecord& r, const btVector3& from,
                                   const btVector3& to, SweepHit& hit) const {
  const auto* shape = static_cast<const btConvexShape*>(r.shape->shape.get());
  ControllerSweep cb(*this, r, from, to);
  dynamics_.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
  if (!cb.hasHit()) return false;
  hit.fraction = cb.m_closestHitFraction;
  hit.normal =
      cb.m_hitNormalWorld.length2() > 0 ? cb.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
  return true;
}

btVector3 PhysicsWorld::depenetrateController(ColliderRecord& r, const btVector3& at) {
  btVector3 position = at;
  for (int i = 0; i < kDepenetrationIterations; ++i) {
    r.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
    ControllerContacts cb(*this, r);
    dynamics_.contactTest(r.object.get(), cb);
    if (!(cb.deepest < -1e-4f)) break;
    position += cb.normal * (-cb.deepest + 1e-4f);
  }
  return position;
}

CollisionFlags PhysicsWorld::moveController(CharacterController& cc, const Vector3& motion,
                                            Vector3& displacement) {
  displacement = Vector3::zero();
  flush();
  ColliderRecord* r = cc.record_;
  if (!r || r->role != ColliderRole::Controller || !r->inWorld) return CollisionFlags::None;
  pushStandalone(*r);  // code may have moved or rescaled it since
  if (r->queued) flush();
  if (!r->inWorld) return CollisionFlags::None;

  const btVector3 up(0, 1, 0);
  const float skin = std::max(cc.skinWidth(), 1e-4f);
  const float cosSlope = std::cos(mathf::clamp(cc.slopeLimit(), 0.0f, 90.0f) * mathf::kDeg2Rad);
  const btVector3 start = r->object->getWorldTransform().getOrigin();
  btVector3 position = depenetrateController(*r, start);

  // Moves along delta, stopping a skin width short of the first blocking surface.
  auto straight = [&](const btVector3& delta, SweepHit& hit) {
    const float length = delta.length();
    if (length < kMinMove) return false;
    const btVector3 dir = delta / length;
    if (!sweepController(*r, position, position + dir * (length + skin), hit)) {
      position += delta;
      return false;
    }
    const float travel = mathf::clamp(hit.fraction * (length + skin) - skin, 0.0f, length);
    position += dir * travel;
    return true;
  };

  const btVector3 m = toBt(motion);
  const float vertical = m.dot(up);
  const btVector3 horizontal = m - up * vertical;
  const bool walking = horizontal.length2() > kMinMove * kMinMove;
  const float rising = std::max(vertical, 0.0f);
  const btVector3 base = position;

  // One attempt with the given step height; reports whether it ended on a slope too steep to
  // stand on after stepping up (then the step made it climb what it should not).
  auto attempt = [&](float step, CollisionFlags& flags) {
    position = base;
    flags = CollisionFlags::None;

    // Up: the rising part of the motion plus the step height, so low obstacles pass below.
    float stepped = 0;
    if (rising + step > 0) {
      const float before = position.dot(up);
      SweepHit hit;
      if (straight(up * (rising + step), hit) && rising > 0) flags |= CollisionFlags::Above;
      stepped = std::max(position.dot(up) - before - rising, 0.0f);
    }

    // Sideways, sliding along what is in the way. Walkable slopes are climbed; walls and slopes
    // steeper than the limit only turn the motion.
    btVector3 remaining = horizontal;
    for (int i = 0; walking && i < kSlideIterations && remaining.length2() > kMinMove * kMinMove;
         ++i) {
      const float length = remaining.length();
      const btVector3 dir = remaining / length;
      const btVector3 before = position;
      SweepHit hit;
      if (!straight(remaining, hit)) break;
      const float ny = hit.normal.dot(up);
      btVector3 n = hit.normal;
      if (ny >= cosSlope) {
        flags |= CollisionFlags::Below;
      } else {
        flags |= ny < -0.05f ? CollisionFlags::Above : CollisionFlags::Sides;
        n -= up * ny;
        if (n.length2() < 1e-8f) break;
        n.normalize();
      }
      btVector3 rest = dir * std::max(length - (position - before).length(), 0.0f);
      rest -= n * rest.dot(n);
      remaining = rest;
    }

    // Down: the falling part of the motion plus the step height given back.
    const float falling = std::max(-vertical, 0.0f) + stepped;
    if (falling > 0) {
      SweepHit hit;
      if (straight(-up * falling, hit)) {
        const float ny = hit.normal.dot(up);
        flags |= ny > 0 ? CollisionFlags::Below : CollisionFlags::Sides;
        return stepped > 0 && ny < cosSlope;
      }
    }
    return false;
  };

  CollisionFlags flags = CollisionFlags::None;
  const float step = walking ? std::max(cc.stepOffset(), 0.0f) : 0.0f;
  if (attempt(step, flags) && step > 0) {
    attempt(0.0f, flags);
    flags |= CollisionFlags::Sides;
  }

  displacement = fromBt(position - start);
  Transform& t = cc.transform();
  t.setPosition(t.position() + displacement);
  const btTransform pose = colliderPose(*r);
  r->object->setWorldTransform(pose);
  r->object->setInterpolationWorldTransform(pose);
  dynamics_.updateSingleAabb(r->object.get());
  r->lastMatrix = t.localToWorldMatrix();
  return flags;
}

}  // namespace engine::detail
