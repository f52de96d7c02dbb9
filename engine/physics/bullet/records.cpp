// Record synchronisation: the records that tie colliders and bodies to Bullet objects, built
// and placed when components change, and the poses pushed to Bullet and written back each step.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/geometry/mesh_geometry.h"
#include "engine/physics/bullet/physics_world.h"
#include "engine/physics/bullet/shapes.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

namespace {

bool sameTransform(const btTransform& a, const btTransform& b) {
  // One tolerance serves both tests: a distance between the origins, and how far the quaternions'
  // dot product is from 1.
  constexpr btScalar kTolerance = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > kTolerance * kTolerance) return false;
  const btQuaternion qa = a.getRotation(), qb = b.getRotation();
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kTolerance;
}

// Inertia of the body's parts about its origin, each part weighted by its box volume. Only the
// diagonal is kept: Bullet bodies take a diagonal tensor in their own frame.
btVector3 bodyInertia(const BodyRecord& b, btScalar mass) {
  // A solid ball has an inertia of 2/5 m r^2, here 0.4 * 0.25 = 0.1 times the mass. With zero
  // inertia Bullet would not let the body turn under torque.
  if (b.parts.empty()) return btVector3(1, 1, 1) * (0.1f * mass);  // a ball of radius 0.5
  if (b.parts.size() == 1 && sameTransform(b.parts[0]->childLocal, btTransform::getIdentity())) {
    btVector3 inertia;
    b.parts[0]->shape->shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  btScalar totalVolume = 0;
  for (const ColliderRecord* p : b.parts) {
    btVector3 lo, hi;
    p->shape->shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    // The floor gives a flat part a little weight and keeps the total above zero for the division
    // below.
    totalVolume += std::max(e.x() * e.y() * e.z(), btScalar(1e-9f));
  }
  btMatrix3x3 sum;
  sum.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const ColliderRecord* p : b.parts) {
    btVector3 lo, hi;
    p->shape->shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    // Box volumes of 1 and 3 share a mass of 8 as 2 and 6.
    const btScalar m = mass * std::max(e.x() * e.y() * e.z(), btScalar(1e-9f)) / totalVolume;
    btVector3 local;
    p->shape->shape->calculateLocalInertia(m, local);
    const btMatrix3x3& r = p->childLocal.getBasis();
    // Turns the part's diagonal tensor from its own axes to the body's: R * diag(local) * R^T.
    btMatrix3x3 rotated = r.scaled(local) * r.transpose();
    const btVector3 d = p->childLocal.getOrigin();
    const btScalar d2 = d.length2();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // The parallel axis theorem moves the part's inertia to the body's origin. A part of mass
        // 2 at (3, 0, 0) adds nothing about x and 18 about both y and z.
        sum[i][j] += rotated[i][j] + m * ((i == j ? d2 : 0) - d[i] * d[j]);
      }
    }
  }
  return {sum[0][0], sum[1][1], sum[2][2]};
}

}  // namespace

BodyRecord::BodyRecord(Rigidbody& b)
    : Proxy(ProxyKind::Body), body(&b), compound(std::make_unique<btCompoundShape>(false)) {
  // Without a tree the compound's queries walk the few children directly and never allocate.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound.get());
  info.m_linearDamping = 0;  // damping is applied by the engine, in its own form
  info.m_angularDamping = 0;
  rb = std::make_unique<btRigidBody>(info);
  // proxyOf reads this pointer back as a Proxy, so Proxy has to stay the first base. The record
  // must also keep its address, which is why the world's lists hold records by unique_ptr.
  rb->setUserPointer(this);
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::addCollider(Collider& c) {
  // Registering twice changes nothing. A new collider is just queued here; the next flush builds
  // its shape and places it.
  if (c.record_) return;
  auto record = std::make_unique<ColliderRecord>(c, c.isController());
  record->index = colliders_.size();
  c.record_ = record.get();
  colliders_.push_back(std::move(record));
  markCollider(*c.record_, true);
}

void PhysicsWorld::removeCollider(Collider& c) {
  ColliderRecord* r = c.record_;
  if (!r) return;
  purgeTriggers(c);
  detachCollider(*r);
  // The owning body may still point at this shape until the next flush rebuilds it, so the shape
  // is retired instead of freed with the record.
  if (r->shape) retiredShapes_.push_back(std::move(r->shape));
  // A queued record would leave a dangling pointer in the dirty list.
  if (r->queued) std::erase(dirtyColliders_, r);
  const std::size_t i = r->index;
  c.record_ = nullptr;
  // The last record fills the gap, so removal does not shift the list. Removing slot 1 of 4 moves
  // record 3 into slot 1, and its index has to follow.
  std::swap(colliders_[i], colliders_.back());
  colliders_[i]->index = i;
  colliders_.pop_back();
  // Delivery waits until the collider has left the lists, so nothing it runs can meet a
  // half-removed record.
  deliverTriggers();
}

void PhysicsWorld::colliderChanged(Collider& c, bool shapeToo) {
  if (c.record_) markCollider(*c.record_, shapeToo);
}

void PhysicsWorld::addBody(Rigidbody& b) {
  if (b.record_) return;
  auto record = std::make_unique<BodyRecord>(b);
  record->index = bodies_.size();
  // Velocities set while the body had no record carry over. removeBody stores them back, so motion
  // survives removing and adding again.
  record->rb->setLinearVelocity(toBt(b.velocity_));
  record->rb->setAngularVelocity(toBt(b.angularVelocity_));
  b.record_ = record.get();
  bodies_.push_back(std::move(record));
  markBody(*b.record_);
  // Colliders below this body may have been static or owned by a body further up, so each one has
  // to look for its owner again.
  markSubtree(b);
}

void PhysicsWorld::removeBody(Rigidbody& b) {
  BodyRecord* r = b.record_;
  if (!r) return;
  b.velocity_ = fromBt(r->rb->getLinearVelocity());
  b.angularVelocity_ = fromBt(r->rb->getAngularVelocity());
  removeBodyFromWorld(*r);
  // Its colliders become static, or join a body further up, at the next flush.
  for (ColliderRecord* p : r->parts) {
    // The links are cut here by hand: detachCollider would erase from the very list this loop
    // walks.
    p->role = ColliderRole::None;
    p->body = nullptr;
    markCollider(*p, false);
  }
  for (ColliderRecord* a : r->attached) {
    // Unlike parts, attached colliders have their own object in the Bullet world, which has to
    // leave it here.
    if (a->inWorld) dynamics_.removeCollisionObject(a->object.get());
    a->inWorld = false;
    a->role = ColliderRole::None;
    a->body = nullptr;
    markCollider(*a, false);
  }
  if (r->queued) std::erase(dirtyBodies_, r);
  const std::size_t i = r->index;
  b.record_ = nullptr;
  std::swap(bodies_[i], bodies_.back());
  bodies_[i]->index = i;
  bodies_.pop_back();
}

void PhysicsWorld::bodyChanged(Rigidbody& b) {
  if (b.record_) markBody(*b.record_);
}

void PhysicsWorld::markCollider(ColliderRecord& r, bool shapeToo) {
  // The flag sticks until the shape is rebuilt, so a later change of place alone cannot cancel a
  // pending rebuild.
  r.shapeDirty = r.shapeDirty || shapeToo;
  if (r.queued) return;
  r.queued = true;
  dirtyColliders_.push_back(&r);
}

void PhysicsWorld::markBody(BodyRecord& b) {
  if (b.queued) return;
  b.queued = true;
  dirtyBodies_.push_back(&b);
}

void PhysicsWorld::markSubtree(Rigidbody& b) {
  scratchColliders_.clear();
  b.getComponentsInChildren<Collider>(scratchColliders_, true);
  for (Collider* c : scratchColliders_) {
    if (c->record_) markCollider(*c->record_, false);
  }
}

BodyRecord* PhysicsWorld::ownerOf(const Collider& c) const {
  // The search starts at the collider's own object, and the nearest body wins. A body without a
  // record, such as one just removed, is passed over and the walk goes on upwards.
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
    if (auto* rb = t->sceneObject().getComponent<Rigidbody>(); rb && rb->record_) {
      return rb->record_;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Placement

void PhysicsWorld::flush() {
  // Retired shapes count as work too: removing a static collider queues nothing but still leaves a
  // shape to free.
  if (dirtyColliders_.empty() && dirtyBodies_.empty() && retiredShapes_.empty()) return;
  // Placing colliders only marks bodies, and rebuilding bodies marks nothing.
  for (std::size_t i = 0; i < dirtyColliders_.size(); ++i) placeCollider(*dirtyColliders_[i]);
  dirtyColliders_.clear();
  // Bodies come second because placing colliders fills their part lists and may queue more of
  // them.
  for (std::size_t i = 0; i < dirtyBodies_.size(); ++i) rebuildBody(*dirtyBodies_[i]);
  dirtyBodies_.clear();
  // By now the rebuilt bodies point at their current shapes, so the old ones can go.
  retiredShapes_.clear();
}

void PhysicsWorld::detachCollider(ColliderRecord& r) {
  switch (r.role) {
    case ColliderRole::Part:
      std::erase(r.body->parts, &r);
      // The compound keeps its old child until the body is rebuilt, so the change has to be
      // queued.
      markBody(*r.body);
      break;
    case ColliderRole::Attached:
      std::erase(r.body->attached, &r);
      [[fallthrough]];
    case ColliderRole::Static:
    case ColliderRole::Controller:
      if (r.inWorld) dynamics_.removeCollisionObject(r.object.get());
      r.inWorld = false;
      break;
    case ColliderRole::None:
      break;
  }
  r.role = ColliderRole::None;
  r.body = nullptr;
}

void PhysicsWorld::rebuildShape(ColliderRecord& r, const Vector3& scale) {
  // The old shape can still be in use by a body's compound, so it lives on until the flush ends.
  if (r.shape) retiredShapes_.push_back(std::move(r.shape));
  r.shape = std::make_unique<ShapeHolder>();
  const ColliderShape desc = r.collider->shapeDescription();
  buildShape(desc, scale, *r.shape, r.offset);
  r.builtScale = scale;
  r.isMesh = desc.kind == ColliderShape::Kind::Mesh;
  // pushTransforms compares the mesh and its version with these to notice an edited or exchanged
  // mesh.
  r.meshSource = desc.mesh;
  r.meshVersion = desc.mesh ? desc.mesh->version() : 0;
  r.shapeDirty = false;
}

void PhysicsWorld::placeCollider(ColliderRecord& r) {
  r.queued = false;
  Transform& t = r.collider->transform();
  const Vector3 scale = t.lossyScale();
  // Each placement starts from no role at all, even if the collider ends up where it was. This
  // takes it out of its old body's list before a new owner is chosen.
  detachCollider(r);
  if (r.shapeDirty || !r.shape || !sameScale(scale, r.builtScale)) rebuildShape(r, scale);
  r.lastMatrix = t.localToWorldMatrix();
  // With no usable shape the role stays None and no owner is set, but the record remains
  // registered for later changes.
  if (!r.shape->shape) return;

  BodyRecord* owner = r.controller ? nullptr : ownerOf(*r.collider);
  const bool trigger = r.collider->isTrigger();
  // Triggers stay out of the compound because the no-response flag belongs to a whole object.
  // Meshes stay out because Bullet's triangle mesh shape is not meant for dynamic bodies.
  if (owner && !trigger && !r.isMesh) {
    r.role = ColliderRole::Part;
    r.body = owner;
    owner->parts.push_back(&r);
    markBody(*owner);
    return;
  }

  r.role = r.controller ? ColliderRole::Controller
                        : (owner ? ColliderRole::Attached : ColliderRole::Static);
  r.body = owner;
  if (!r.object) {
    r.object = std::make_unique<btCollisionObject>();
    r.object->setUserPointer(&r);
  }
  int flags = r.role == ColliderRole::Static ? btCollisionObject::CF_STATIC_OBJECT
                                             : btCollisionObject::CF_KINEMATIC_OBJECT;
  // The object still takes part in overlap detection, but its contacts push nothing.
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  r.object->setCollisionShape(r.shape->shape.get());
  const btTransform pose = colliderPose(r);
  r.object->setWorldTransform(pose);
  r.object->setInterpolationWorldTransform(pose);
  // Static objects count as asleep, so resting bodies on them skip the narrow phase.
  r.object->forceActivationState(r.role == ColliderRole::Static ? ISLAND_SLEEPING
                                                                : DISABLE_DEACTIVATION);
  const bool isStatic = r.role == ColliderRole::Static;
  dynamics_.addCollisionObject(
      r.object.get(),
      isStatic ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::KinematicFilter,
      btBroadphaseProxy::AllFilter);
  r.inWorld = true;
  if (owner) owner->attached.push_back(&r);
}

void PhysicsWorld::removeBodyFromWorld(BodyRecord& b) {
  if (!b.inWorld) return;
  dynamics_.removeRigidBody(b.rb.get());
  b.inWorld = false;
}

void PhysicsWorld::rebuildBody(BodyRecord& b) {
  b.queued = false;
  // Bullet sorts a body by its flags and applies world gravity when it is added, so the body
  // leaves the world before these change and is added again at the end.
  removeBodyFromWorld(b);
  btCompoundShape& compound = *b.compound;
  // Removing from the end means no remaining child changes its index.
  for (int i = compound.getNumChildShapes() - 1; i >= 0; --i) compound.removeChildShapeByIndex(i);

  // Child order decides which part a hit reports; keep it stable.
  std::sort(b.parts.begin(), b.parts.end(), [](const ColliderRecord* x, const ColliderRecord* y) {
    return x->collider->instanceId() < y->collider->instanceId();
  });
  const btTransform pose = bodyPose(b);
  const btTransform inverse = pose.inverse();
  for (ColliderRecord* p : b.parts) {
    // The part's pose as seen from the body: with an unrotated body at (2, 0, 0), a part centred
    // at (2, 1, 0) gets (0, 1, 0).
    p->childLocal = inverse * colliderPose(*p);
    p->lastMatrix = p->collider->transform().localToWorldMatrix();
  }
  // A single centred part is the body's shape itself: the compound's extra level costs in
  // every contact and query.
  btCollisionShape* shape = &compound;
  if (b.parts.size() == 1 && sameTransform(b.parts[0]->childLocal, btTransform::getIdentity())) {
    shape = b.parts[0]->shape->shape.get();
  } else {
    for (ColliderRecord* p : b.parts) compound.addChildShape(p->childLocal, p->shape->shape.get());
    compound.recalculateLocalAabb();
  }

  Rigidbody& body = *b.body;
  btRigidBody& rb = *b.rb;
  // Both flags are cleared because a mass of 0 makes Bullet set the static flag as well, and it
  // would otherwise outlast a switch from kinematic to dynamic.
  const int flags = rb.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (body.isKinematic_) {
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.setCollisionFlags(flags);
    rb.setMassProps(body.mass_, bodyInertia(b, body.mass_));
    // Forcing is needed: the plain setter does not leave DISABLE_DEACTIVATION, the state a
    // kinematic body had. Any rebuild therefore also wakes the body and restarts its sleep timer.
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  if (body.useGravity_ && !body.isKinematic_) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The flag merely keeps the world from setting gravity on this body; a value from earlier has
    // to be cleared by hand.
    rb.setGravity(btVector3(0, 0, 0));
  }
  rb.setCollisionShape(shape);
  rb.setCenterOfMassTransform(pose);
  rb.updateInertiaTensor();
  dynamics_.addRigidBody(&rb);
  b.inWorld = true;
  // Makes writeBack store the pose after the next step even if the body falls asleep in it.
  b.activeLastStep = true;
  b.lastMatrix = body.transform().localToWorldMatrix();
}

btTransform PhysicsWorld::colliderPose(const ColliderRecord& r) const {
  const Transform& t = r.collider->transform();
  const btQuaternion rotation = toBt(t.rotation());
  // The offset is already scaled, so it needs just the rotation. This holds for controllers too,
  // whose capsule centre turns with the transform although the capsule does not.
  const btVector3 origin = toBt(t.position()) + quatRotate(rotation, r.offset);
  // A controller's capsule stays upright whatever the transform's rotation.
  return btTransform(r.controller ? btQuaternion::getIdentity() : rotation, origin);
}

btTransform PhysicsWorld::bodyPose(const BodyRecord& b) const {
  // Scale is left out, since it is built into the parts' shapes and offsets.
  const Transform& t = b.body->transform();
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

// ---------------------------------------------------------------------------------------------
// Poses, each step

void PhysicsWorld::pushStandalone(ColliderRecord& r) {
  if (!r.inWorld) return;
  const Transform& t = r.collider->transform();
  const Matrix4x4& m = t.localToWorldMatrix();
  if (m == r.lastMatrix) return;
  r.lastMatrix = m;
  // Shapes have the scale built in, so a new scale means a new shape. The collider is queued, and
  // the second flush in step places it before the simulation runs.
  if (!sameScale(t.lossyScale(), r.builtScale)) {
    markCollider(r, true);
    return;
  }
  const btTransform pose = colliderPose(r);
  r.object->setWorldTransform(pose);
  r.object->setInterpolationWorldTransform(pose);
  // The world does not refresh the boxes of inactive objects, so without this a moved static
  // collider would keep its old place in the broad phase.
  dynamics_.updateSingleAabb(r.object.get());
}

bool PhysicsWorld::checkPart(BodyRecord& b, ColliderRecord& p, bool bodyMoved) {
  const Transform& t = p.collider->transform();
  // A part on the body's own object cannot move relative to it, so a change of scale is all there
  // is to look for.
  const bool onBody = &t == &b.body->transform();
  if (onBody) {
    if (!bodyMoved) return false;
  } else {
    const Matrix4x4& m = t.localToWorldMatrix();
    if (m == p.lastMatrix) return false;
    p.lastMatrix = m;
  }
  // Queueing the collider is enough: placing it again detaches it, which queues the body as well.
  if (!sameScale(t.lossyScale(), p.builtScale)) {
    markCollider(p, true);
    return true;
  }
  // A child's matrix also changes when the body carries it along. If both move by 1 the relative
  // pose is unchanged and nothing is rebuilt; a child moved on its own needs a new compound.
  if (!onBody && !sameTransform(bodyPose(b).inverse() * colliderPose(p), p.childLocal)) {
    markBody(b);
    return true;
  }
  return false;
}

void PhysicsWorld::pushTransforms() {
  for (auto& owned : colliders_) {
    ColliderRecord& r = *owned;
    // Mesh edits are found by polling here, whatever the collider's role, so a mesh that was empty
    // before gets placed once it has content. Queued records are about to be read again anyway.
    if (r.isMesh && !r.queued) {
      const ColliderShape desc = r.collider->shapeDescription();
      if (desc.mesh != r.meshSource || (desc.mesh && desc.mesh->version() != r.meshVersion)) {
        markCollider(r, true);
        continue;
      }
    }
    if (r.role != ColliderRole::Part) pushStandalone(r);
  }
  for (auto& owned : bodies_) {
    BodyRecord& b = *owned;
    if (!b.inWorld) continue;
    const Matrix4x4& m = b.body->transform().localToWorldMatrix();
    // writeBack stores the matrix it produced, so a difference here means that something other
    // than the simulation moved the body.
    const bool moved = m != b.lastMatrix;
    if (moved) {
      b.lastMatrix = m;
      btRigidBody& rb = *b.rb;
      if (rb.isKinematicObject()) {
        // The step derives the kinematic velocity from the previous pose to this one.
        rb.setWorldTransform(bodyPose(b));
      } else {
        // A dynamic body is put straight at its new pose and keeps its velocity. It has to be
        // woken, as a sleeping body is neither simulated nor given a fresh box.
        rb.setCenterOfMassTransform(bodyPose(b));
        rb.activate(true);
      }
    }
    for (ColliderRecord* p : b.parts) {
      if (checkPart(b, *p, moved)) break;  // the rebuild places every part again
    }
  }
}

void PhysicsWorld::writeBack() {
  for (auto& owned : bodies_) {
    BodyRecord& b = *owned;
    // Kinematic bodies take their pose from the transform, so nothing is written back to them.
    if (!b.inWorld || b.rb->isStaticOrKinematicObject()) continue;
    // A body that fell asleep in this step still moved during it.
    const bool active = b.rb->isActive();
    if (!active && !b.activeLastStep) continue;
    b.activeLastStep = active;
    const btTransform& x = b.rb->getWorldTransform();
    Transform& t = b.body->transform();
    t.setPositionAndRotation(fromBt(x.getOrigin()), fromBt(x.getRotation()));
    // Remembering the result keeps the next pushTransforms from taking the simulation's own motion
    // for a move and waking the body.
    b.lastMatrix = t.localToWorldMatrix();
    for (ColliderRecord* p : b.parts) {
      const Transform& pt = p->collider->transform();
      // Parts on child objects were carried along, so their matrices are refreshed too. Parts on
      // the body's own object are checked through the body's matrix instead.
      if (&pt != &t) p->lastMatrix = pt.localToWorldMatrix();
    }
    // Attached triggers and meshes follow at once, so the trigger collection that comes next in
    // step finds them at the body's new pose.
    for (ColliderRecord* a : b.attached) pushStandalone(*a);
  }
}

}  // namespace engine::detail
