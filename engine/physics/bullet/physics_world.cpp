#include "engine/physics/bullet/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/bullet/shapes.h"
#include "engine/physics/rigidbody.h"
#include "engine/geometry/mesh_geometry.h"

namespace engine::detail {

namespace {

constexpr float kGravity = -9.81f;

std::uint64_t pairKey(int a, int b) {
  const auto lo = static_cast<std::uint32_t>(std::min(a, b));
  const auto hi = static_cast<std::uint32_t>(std::max(a, b));
  return (std::uint64_t{lo} << 32) | hi;
}

const Proxy* proxyOf(const btCollisionObject& o) { return static_cast<const Proxy*>(o.getUserPointer()); }

const BodyRecord* ownerBody(const Proxy& p) {
  if (p.kind == ProxyKind::Body) return static_cast<const BodyRecord*>(&p);
  return static_cast<const ColliderRecord&>(p).body;
}

// Calls fn for every collider a Bullet object stands for.
template <class F>
void forEachCollider(const Proxy& p, F&& fn) {
  if (p.kind == ProxyKind::Collider) {
    fn(*static_cast<const ColliderRecord&>(p).collider);
  } else {
    for (const ColliderRecord* part : static_cast<const BodyRecord&>(p).parts) fn(*part->collider);
  }
}

bool sameTransform(const btTransform& a, const btTransform& b) {
  constexpr btScalar kTolerance = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > kTolerance * kTolerance) return false;
  const btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < kTolerance;
}

// Skips the narrow phase of pairs that the layer matrix or ignore list rule out, each step, so
// that changes to either take effect at once without rebuilding the broad phase.
class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  FilteringDispatcher(btCollisionConfiguration* configuration, const PhysicsWorld& owner)
      : btCollisionDispatcher(configuration), owner_(owner) {
    setNearCallback(&FilteringDispatcher::nearCallback);
  }

 private:
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info) {
    auto& self = static_cast<FilteringDispatcher&>(dispatcher);
    const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!self.owner_.pairCollides(a, b)) {
      // Old contacts would keep pushing (and keep triggers overlapping): drop them.
      if (pair.m_algorithm) {
        self.manifolds_.resize(0);
        pair.m_algorithm->getAllContactManifolds(self.manifolds_);
        for (int i = 0; i < self.manifolds_.size(); ++i) self.manifolds_[i]->clearManifold();
      }
      return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  }

  const PhysicsWorld& owner_;
  btManifoldArray manifolds_;
};

// Decides once, when two objects' boxes first overlap, whether the pair can ever matter.
class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& owner) : owner_(owner) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = proxyOf(*static_cast<const btCollisionObject*>(p0->m_clientObject));
    const auto* b = proxyOf(*static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a && b && owner_.pairWanted(*a, *b);
  }

 private:
  const PhysicsWorld& owner_;
};

// Nearest hit of one ray: the broad phase hands over every object whose box the ray crosses;
// boxes and spheres are solved in closed form (the general convex cast costs several times as
// much), other shapes go through Bullet's single-object ray test. Layer and trigger filters
// apply per collider, also per part of a body.
class RayQuery final : public btBroadphaseRayCallback {
 public:
  RayQuery(const btVector3& from, const btVector3& dir, btScalar length, LayerMask mask,
           bool triggers)
      : from_(from), dir_(dir), length_(length), mask_(mask), hitTriggers_(triggers) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    const Proxy* p = proxyOf(*object);
    if (!p) return true;
    if (p->kind == ProxyKind::Collider) {
      Collider* c = static_cast<const ColliderRecord*>(p)->collider;
      if (accepts(*c)) test(*object, *object->getCollisionShape(), object->getWorldTransform(), c);
      return true;
    }
    const auto& parts = static_cast<const BodyRecord*>(p)->parts;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
      if (!parts.empty() && accepts(*parts[0]->collider)) {
        test(*object, *shape, object->getWorldTransform(), parts[0]->collider);
      }
      return true;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const int n = std::min(compound->getNumChildShapes(), static_cast<int>(parts.size()));
    for (int i = 0; i < n; ++i) {
      Collider* c = parts[static_cast<std::size_t>(i)]->collider;
      if (!accepts(*c)) continue;
      test(*object, *compound->getChildShape(i),
           object->getWorldTransform() * compound->getChildTransform(i), c);
    }
    return true;
  }

  Collider* collider = nullptr;
  btScalar distance = 0;
  btVector3 normal{0, 0, 0};

 private:
  // Bullet's single-object test, for the shapes without a closed form here.
  struct Single final : btCollisionWorld::RayResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      normal = normalInWorldSpace
                   ? r.m_hitNormalLocal
                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
    btVector3 normal{0, 0, 0};
  };

  bool accepts(const Collider& c) const {
    if (c.isTrigger() && !hitTriggers_) return false;
    return (mask_ & layerBit(c.sceneObject().layer())) != 0;
  }

  btScalar best() const { return collider ? distance : length_; }

  void report(btScalar t, const btVector3& n, Collider* c) {
    if (t >= best()) return;
    distance = t;
    normal = n;
    collider = c;
  }

  void test(btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose,
            Collider* c) {
    switch (shape.getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        box(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), pose, c);
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        sphere(static_cast<const btSphereShape&>(shape).getRadius(), pose.getOrigin(), c);
        break;
      default: {
        Single single;
        single.m_closestHitFraction = best() / length_;
        const btTransform a(btQuaternion::getIdentity(), from_);
        const btTransform b(btQuaternion::getIdentity(), from_ + dir_ * length_);
        btCollisionWorld::rayTestSingle(a, b, &object, &shape, pose, single);
        if (single.hasHit()) report(single.m_closestHitFraction * length_, single.normal, c);
        break;
      }
    }
  }

  // Slab test in the box's frame; a ray starting inside does not hit.
  void box(const btVector3& half, const btTransform& pose, Collider* c) {
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 o = (from_ - pose.getOrigin()) * basis;  // basis^T v
    const btVector3 d = dir_ * basis;
    btScalar enter = 0, leave = best();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < btScalar(1e-12f)) {
        if (o[i] < -half[i] || o[i] > half[i]) return;
        continue;
      }
      const btScalar inv = 1 / d[i];
      btScalar t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) {
        enter = t0;
        axis = i;
      }
      leave = std::min(leave, t1);
      if (enter > leave) return;
    }
    if (axis < 0) return;  // inside, or touching at the origin
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    report(enter, basis * n, c);
  }

  void sphere(btScalar radius, const btVector3& center, Collider* c) {
    const btVector3 m = from_ - center;
    const btScalar b = m.dot(dir_);
    const btScalar q = m.length2() - radius * radius;
    if (q <= 0) return;  // inside
    if (b > 0) return;   // in front of the origin and moving away
    const btScalar disc = b * b - q;
    if (disc < 0) return;
    const btScalar t = -b - std::sqrt(disc);
    report(t, (m + dir_ * t) / radius, c);
  }

  btVector3 from_;
  btVector3 dir_;
  btScalar length_;
  LayerMask mask_;
  bool hitTriggers_;
};

// The deepest contact between two objects, with the normal turned to push the first one out.
struct DeepestContact final : btCollisionWorld::ContactResultCallback {
  explicit DeepestContact(const btCollisionObject* self) : first(self) {}

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < deepest) {
      deepest = cp.getDistance();
      normal = w0->getCollisionObject() == first ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }

  const btCollisionObject* first;
  btScalar deepest = 0;
  btVector3 normal{0, 0, 0};
};

// Inertia of the body's parts about its origin, each part weighted by its box volume. Only the
// diagonal is kept: Bullet bodies take a diagonal tensor in their own frame.
btVector3 bodyInertia(const BodyRecord& b, btScalar mass) {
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
    totalVolume += std::max(e.x() * e.y() * e.z(), btScalar(1e-9f));
  }
  btMatrix3x3 sum;
  sum.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const ColliderRecord* p : b.parts) {
    btVector3 lo, hi;
    p->shape->shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    const btScalar m = mass * std::max(e.x() * e.y() * e.z(), btScalar(1e-9f)) / totalVolume;
    btVector3 local;
    p->shape->shape->calculateLocalInertia(m, local);
    const btMatrix3x3& r = p->childLocal.getBasis();
    btMatrix3x3 rotated = r.scaled(local) * r.transpose();
    const btVector3 d = p->childLocal.getOrigin();
    const btScalar d2 = d.length2();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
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
  rb->setUserPointer(this);
}

// ---------------------------------------------------------------------------------------------
// Construction

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world),
      dispatcher_(std::make_unique<FilteringDispatcher>(&configuration_, *this)),
      filter_(std::make_unique<PairFilter>(*this)),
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
// Registration

void PhysicsWorld::addCollider(Collider& c) {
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
  if (r->shape) retiredShapes_.push_back(std::move(r->shape));
  if (r->queued) std::erase(dirtyColliders_, r);
  const std::size_t i = r->index;
  c.record_ = nullptr;
  std::swap(colliders_[i], colliders_.back());
  colliders_[i]->index = i;
  colliders_.pop_back();
  deliverTriggers();
}

void PhysicsWorld::colliderChanged(Collider& c, bool shapeToo) {
  if (c.record_) markCollider(*c.record_, shapeToo);
}

void PhysicsWorld::forgetCollider(const Collider& c) {
  if (ignoredPairs_.empty()) return;
  const auto id = static_cast<std::uint32_t>(c.instanceId());
  std::erase_if(ignoredPairs_, [id](std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32) == id || static_cast<std::uint32_t>(key) == id;
  });
}

void PhysicsWorld::addBody(Rigidbody& b) {
  if (b.record_) return;
  auto record = std::make_unique<BodyRecord>(b);
  record->index = bodies_.size();
  record->rb->setLinearVelocity(toBt(b.velocity_));
  record->rb->setAngularVelocity(toBt(b.angularVelocity_));
  b.record_ = record.get();
  bodies_.push_back(std::move(record));
  markBody(*b.record_);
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
    p->role = ColliderRole::None;
    p->body = nullptr;
    markCollider(*p, false);
  }
  for (ColliderRecord* a : r->attached) {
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
  if (dirtyColliders_.empty() && dirtyBodies_.empty() && retiredShapes_.empty()) return;
  // Placing colliders only marks bodies, and rebuilding bodies marks nothing.
  for (std::size_t i = 0; i < dirtyColliders_.size(); ++i) placeCollider(*dirtyColliders_[i]);
  dirtyColliders_.clear();
  for (std::size_t i = 0; i < dirtyBodies_.size(); ++i) rebuildBody(*dirtyBodies_[i]);
  dirtyBodies_.clear();
  retiredShapes_.clear();
}

void PhysicsWorld::detachCollider(ColliderRecord& r) {
  switch (r.role) {
    case ColliderRole::Part:
      std::erase(r.body->parts, &r);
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
  if (r.shape) retiredShapes_.push_back(std::move(r.shape));
  r.shape = std::make_unique<ShapeHolder>();
  const ColliderShape desc = r.collider->shapeDescription();
  buildShape(desc, scale, *r.shape, r.offset);
  r.builtScale = scale;
  r.isMesh = desc.kind == ColliderShape::Kind::Mesh;
  r.meshSource = desc.mesh;
  r.meshVersion = desc.mesh ? desc.mesh->version() : 0;
  r.shapeDirty = false;
}

void PhysicsWorld::placeCollider(ColliderRecord& r) {
  r.queued = false;
  Transform& t = r.collider->transform();
  const Vector3 scale = t.lossyScale();
  detachCollider(r);
  if (r.shapeDirty || !r.shape || !sameScale(scale, r.builtScale)) rebuildShape(r, scale);
  r.lastMatrix = t.localToWorldMatrix();
  if (!r.shape->shape) return;

  BodyRecord* owner = r.controller ? nullptr : ownerOf(*r.collider);
  const bool trigger = r.collider->isTrigger();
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
  removeBodyFromWorld(b);
  btCompoundShape& compound = *b.compound;
  for (int i = compound.getNumChildShapes() - 1; i >= 0; --i) compound.removeChildShapeByIndex(i);

  // Child order decides which part a hit reports; keep it stable.
  std::sort(b.parts.begin(), b.parts.end(), [](const ColliderRecord* x, const ColliderRecord* y) {
    return x->collider->instanceId() < y->collider->instanceId();
  });
  const btTransform pose = bodyPose(b);
  const btTransform inverse = pose.inverse();
  for (ColliderRecord* p : b.parts) {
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
  const int flags = rb.getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (body.isKinematic_) {
    rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.setCollisionFlags(flags);
    rb.setMassProps(body.mass_, bodyInertia(b, body.mass_));
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  if (body.useGravity_ && !body.isKinematic_) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  rb.setCollisionShape(shape);
  rb.setCenterOfMassTransform(pose);
  rb.updateInertiaTensor();
  dynamics_.addRigidBody(&rb);
  b.inWorld = true;
  b.activeLastStep = true;
  b.lastMatrix = body.transform().localToWorldMatrix();
}

btTransform PhysicsWorld::colliderPose(const ColliderRecord& r) const {
  const Transform& t = r.collider->transform();
  const btQuaternion rotation = toBt(t.rotation());
  const btVector3 origin = toBt(t.position()) + quatRotate(rotation, r.offset);
  // A controller's capsule stays upright whatever the transform's rotation.
  return btTransform(r.controller ? btQuaternion::getIdentity() : rotation, origin);
}

btTransform PhysicsWorld::bodyPose(const BodyRecord& b) const {
  const Transform& t = b.body->transform();
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::pushStandalone(ColliderRecord& r) {
  if (!r.inWorld) return;
  const Transform& t = r.collider->transform();
  const Matrix4x4& m = t.localToWorldMatrix();
  if (m == r.lastMatrix) return;
  r.lastMatrix = m;
  if (!sameScale(t.lossyScale(), r.builtScale)) {
    markCollider(r, true);
    return;
  }
  const btTransform pose = colliderPose(r);
  r.object->setWorldTransform(pose);
  r.object->setInterpolationWorldTransform(pose);
  dynamics_.updateSingleAabb(r.object.get());
}

bool PhysicsWorld::checkPart(BodyRecord& b, ColliderRecord& p, bool bodyMoved) {
  const Transform& t = p.collider->transform();
  const bool onBody = &t == &b.body->transform();
  if (onBody) {
    if (!bodyMoved) return false;
  } else {
    const Matrix4x4& m = t.localToWorldMatrix();
    if (m == p.lastMatrix) return false;
    p.lastMatrix = m;
  }
  if (!sameScale(t.lossyScale(), p.builtScale)) {
    markCollider(p, true);
    return true;
  }
  if (!onBody && !sameTransform(bodyPose(b).inverse() * colliderPose(p), p.childLocal)) {
    markBody(b);
    return true;
  }
  return false;
}

void PhysicsWorld::pushTransforms() {
  for (auto& owned : colliders_) {
    ColliderRecord& r = *owned;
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
    const bool moved = m != b.lastMatrix;
    if (moved) {
      b.lastMatrix = m;
      btRigidBody& rb = *b.rb;
      if (rb.isKinematicObject()) {
        // The step derives the kinematic velocity from the previous pose to this one.
        rb.setWorldTransform(bodyPose(b));
      } else {
        rb.setCenterOfMassTransform(bodyPose(b));
        rb.activate(true);
      }
    }
    for (ColliderRecord* p : b.parts) {
      if (checkPart(b, *p, moved)) break;  // the rebuild places every part again
    }
  }
}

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

void PhysicsWorld::writeBack() {
  for (auto& owned : bodies_) {
    BodyRecord& b = *owned;
    if (!b.inWorld || b.rb->isStaticOrKinematicObject()) continue;
    // A body that fell asleep in this step still moved during it.
    const bool active = b.rb->isActive();
    if (!active && !b.activeLastStep) continue;
    b.activeLastStep = active;
    const btTransform& x = b.rb->getWorldTransform();
    Transform& t = b.body->transform();
    t.setPositionAndRotation(fromBt(x.getOrigin()), fromBt(x.getRotation()));
    b.lastMatrix = t.localToWorldMatrix();
    for (ColliderRecord* p : b.parts) {
      const Transform& pt = p->collider->transform();
      if (&pt != &t) p->lastMatrix = pt.localToWorldMatrix();
    }
    for (ColliderRecord* a : b.attached) pushStandalone(*a);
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

// ---------------------------------------------------------------------------------------------
// Filtering

int PhysicsWorld::layerOf(const Proxy& p) const {
  if (p.kind == ProxyKind::Collider) {
    return static_cast<const ColliderRecord&>(p).collider->sceneObject().layer();
  }
  return static_cast<const BodyRecord&>(p).body->sceneObject().layer();
}

bool PhysicsWorld::pairWanted(const Proxy& a, const Proxy& b) const {
  const BodyRecord* ownerA = ownerBody(a);
  const BodyRecord* ownerB = ownerBody(b);
  if (ownerA && ownerA == ownerB) return false;
  auto dynamic = [](const Proxy& p) {
    return p.kind == ProxyKind::Body && !static_cast<const BodyRecord&>(p).rb->isKinematicObject();
  };
  auto trigger = [](const Proxy& p) {
    return p.kind == ProxyKind::Collider && static_cast<const ColliderRecord&>(p).collider->isTrigger();
  };
  auto movable = [](const Proxy& p) {
    return p.kind == ProxyKind::Body || static_cast<const ColliderRecord&>(p).role != ColliderRole::Static;
  };
  if (dynamic(a) || dynamic(b)) return true;
  // Without a dynamic body only triggers care, and only when something can move into them.
  return (trigger(a) || trigger(b)) && (movable(a) || movable(b));
}

bool PhysicsWorld::ignoredBetween(const Proxy& a, const Proxy& b) const {
  bool found = false;
  forEachCollider(a, [&](const Collider& x) {
    forEachCollider(b, [&](const Collider& y) { found = found || ignored(x, y); });
  });
  return found;
}

bool PhysicsWorld::pairCollides(const btCollisionObject& a, const btCollisionObject& b) const {
  const Proxy* pa = proxyOf(a);
  const Proxy* pb = proxyOf(b);
  if (!pa || !pb) return false;
  if (!allLayersCollide_ && !layersCollide(layerOf(*pa), layerOf(*pb))) return false;
  return ignoredPairs_.empty() || !ignoredBetween(*pa, *pb);
}

bool PhysicsWorld::collidesWithController(const ColliderRecord& controller,
                                          const btCollisionObject& other) const {
  if (&other == controller.object.get()) return false;
  const Proxy* p = proxyOf(other);
  if (!p) return false;
  if (p->kind == ProxyKind::Collider && static_cast<const ColliderRecord*>(p)->collider->isTrigger()) {
    return false;
  }
  if (!layersCollide(layerOf(controller), layerOf(*p))) return false;
  return ignoredPairs_.empty() || !ignoredBetween(controller, *p);
}

void PhysicsWorld::setIgnore(const Collider& a, const Collider& b, bool ignore) {
  const std::uint64_t key = pairKey(a.instanceId(), b.instanceId());
  if (ignore) {
    ignoredPairs_.insert(key);
  } else {
    ignoredPairs_.erase(key);
  }
}

bool PhysicsWorld::ignored(const Collider& a, const Collider& b) const {
  return ignoredPairs_.contains(pairKey(a.instanceId(), b.instanceId()));
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (collide) {
    layerMasks_[index(a)] |= layerBit(b);
    layerMasks_[index(b)] |= layerBit(a);
  } else {
    layerMasks_[index(a)] &= ~layerBit(b);
    layerMasks_[index(b)] &= ~layerBit(a);
  }
  allLayersCollide_ = std::all_of(layerMasks_.begin(), layerMasks_.end(),
                                  [](LayerMask m) { return m == kAllLayers; });
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject& object, int childIndex) const {
  const Proxy* p = proxyOf(object);
  if (!p) return nullptr;
  if (p->kind == ProxyKind::Collider) return static_cast<const ColliderRecord*>(p)->collider;
  const auto& parts = static_cast<const BodyRecord*>(p)->parts;
  if (parts.empty()) return nullptr;
  if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= parts.size()) childIndex = 0;
  return parts[static_cast<std::size_t>(childIndex)]->collider;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask mask, QueryTriggers triggers) {
  flush();
  const float length = direction.magnitude();
  if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
  const Vector3 dir = direction / length;
  // An endless ray is cut where it leaves the scene's bounds, so hit fractions keep precision.
  btVector3 lo, hi;
  broadphase_.getBroadphaseAabb(lo, hi);
  const btVector3 from = toBt(origin);
  const btVector3 farthest((std::max)(std::fabs(from.x() - lo.x()), std::fabs(from.x() - hi.x())),
                           (std::max)(std::fabs(from.y() - lo.y()), std::fabs(from.y() - hi.y())),
                           (std::max)(std::fabs(from.z() - lo.z()), std::fabs(from.z() - hi.z())));
  const float reach = std::min(maxDistance, farthest.length() + 1.0f);
  const btVector3 to = from + toBt(dir) * reach;

  RayQuery query(from, toBt(dir), reach, mask, triggers == QueryTriggers::Collide);
  broadphase_.rayTest(from, to, query);
  if (!query.collider) return false;
  hit.distance = query.distance;
  hit.point = origin + dir * hit.distance;
  hit.normal = fromBt(query.normal.length2() > 0 ? query.normal.normalized() : query.normal);
  hit.collider = query.collider;
  const ColliderRecord* r = query.collider->record_;
  hit.rigidbody = (r && r->body) ? r->body->body : nullptr;
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &query.collider->transform();
  return true;
}

bool PhysicsWorld::penetration(const Collider& a, const Vector3& posA, const Quaternion& rotA,
                               const Collider& b, const Vector3& posB, const Quaternion& rotB,
                               Vector3& direction, float& distance) {
  flush();
  ShapeHolder tempA, tempB;
  auto shapeOf = [](const Collider& c, ShapeHolder& temp, btVector3& offset) -> btCollisionShape* {
    if (const ColliderRecord* r = c.record_; r && r->shape && r->shape->shape) {
      offset = r->offset;
      return r->shape->shape.get();
    }
    buildShape(c.shapeDescription(), c.transform().lossyScale(), temp, offset);
    return temp.shape.get();
  };
  btVector3 offsetA, offsetB;
  btCollisionShape* shapeA = shapeOf(a, tempA, offsetA);
  btCollisionShape* shapeB = shapeOf(b, tempB, offsetB);
  if (!shapeA || !shapeB) return false;

  btCollisionObject objectA, objectB;
  const btQuaternion qa = toBt(rotA), qb = toBt(rotB);
  objectA.setCollisionShape(shapeA);
  objectA.setWorldTransform(btTransform(qa, toBt(posA) + quatRotate(qa, offsetA)));
  objectB.setCollisionShape(shapeB);
  objectB.setWorldTransform(btTransform(qb, toBt(posB) + quatRotate(qb, offsetB)));
  DeepestContact cb(&objectA);
  dynamics_.contactPairTest(&objectA, &objectB, cb);
  if (!(cb.deepest < 0)) return false;
  direction = fromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
  distance = -cb.deepest;
  return true;
}

Bounds PhysicsWorld::bounds(const Collider& c) {
  flush();
  const ColliderRecord* r = c.record_;
  if (!r || !r->shape || !r->shape->shape) return {};
  btVector3 lo, hi;
  r->shape->shape->getAabb(colliderPose(*r), lo, hi);
  Bounds b;
  b.setMinMax(fromBt(lo), fromBt(hi));
  return b;
}

Rigidbody* PhysicsWorld::attachedBody(const Collider& c) {
  flush();
  const ColliderRecord* r = c.record_;
  return (r && r->body) ? r->body->body : nullptr;
}

}  // namespace engine::detail
