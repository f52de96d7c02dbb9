// The physics world's set-up and its fixed step. Its other jobs have their own files: records.cpp
// (Bullet objects kept in step with the components), filtering.cpp (which pairs meet),
// queries.cpp (scene queries), triggers.cpp and controller.cpp.
#include "engine/physics/bullet/physics_world.h"

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

namespace {

constexpr float kGravity = -9.81f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world),
      dispatcher_(makeFilteringDispatcher(&configuration_, *this)),
      filter_(makePairFilter(*this)),
      dynamics_(dispatcher_.get(), &broadphase_, &solver_, &configuration_) {
  layerMasks_.fill(kAllLayers);
  dynamics_.setGravity(btVector3(0, kGravity, 0));
  // Only active objects get their boxes refreshed each step; moved static ones are refreshed
  // when they are pushed.
  dynamics_.setForceUpdateAllAabbs(false);
  broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
}

PhysicsWorld::~PhysicsWorld() {
  // Components unregister before the world's services go; anything left is only unhooked.
  for (auto& r : colliders_) {
    if (r->inWorld) dynamics_.removeCollisionObject(r->object.get());
  }
  for (auto& b : bodies_) {
    if (b->inWorld) dynamics_.removeRigidBody(b->rb.get());
  }
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::applyForces(float dt) {
  for (auto& owned : bodies_) {
    BodyRecord& b = *owned;
    Rigidbody& body = *b.body;
    btRigidBody& rb = *b.rb;
    const bool pending = body.hasPending_;
    if (pending) body.hasPending_ = false;
    if (!b.inWorld || rb.isStaticOrKinematicObject()) {
      if (pending) body.clearPending();
      continue;
    }
    if (!pending && !rb.isActive()) continue;
    btVector3 v = rb.getLinearVelocity();
    btVector3 w = rb.getAngularVelocity();
    if (pending) {
      const float invMass = rb.getInvMass();
      v += toBt(body.force_ * (invMass * dt) + body.acceleration_ * dt + body.impulse_ * invMass +
                body.velocityChange_);
      w += rb.getInvInertiaTensorWorld() * toBt(body.torque_ * dt + body.angularImpulse_) +
           toBt(body.angularAcceleration_ * dt + body.angularVelocityChange_);
      body.clearPending();
      rb.activate(true);
    }
    if (body.drag_ > 0) v *= 1.0f / (1.0f + dt * body.drag_);
    if (body.angularDrag_ > 0) w *= 1.0f / (1.0f + dt * body.angularDrag_);
    rb.setLinearVelocity(v);
    rb.setAngularVelocity(w);
  }
}

void PhysicsWorld::step(float dt) {
  flush();
  pushTransforms();
  flush();
  applyForces(dt);
  dynamics_.stepSimulation(dt, 0);  // exactly one step of dt, no interpolation
  writeBack();
  collectTriggers();
  deliverTriggers();
}

}  // namespace engine::detail
