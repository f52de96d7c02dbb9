// Scene queries: ray casts, the penetration of two posed colliders, collider bounds and the
// body a collider belongs to.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/bullet/physics_world.h"
#include "engine/physics/bullet/shapes.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

namespace {

// Nearest hit of one ray: the broad phase hands over every object whose box the ray crosses;
// boxes and spheres are solved in closed form (the general convex cast costs several times as
// much), other shapes go through Bullet's single-object ray test. Layer and trigger filters
// apply per collider, also per part of a body.
class RayQuery final : public btBroadphaseRayCallback {
 public:
  // dir must have unit length: every t in this class is then a distance in world units and
  // compares directly with length. raycast normalizes the direction before it gets here.
  RayQuery(const btVector3& from, const btVector3& dir, btScalar length, LayerMask mask,
           bool triggers)
      : from_(from), dir_(dir), length_(length), mask_(mask), hitTriggers_(triggers) {
    // The broad phase reads these fields for its own box tests, so they must be filled before
    // rayTest. A zero component gets a huge inverse instead of a division by zero: dir (0, 0, -1)
    // gives inverses (huge, huge, -1) and signs (0, 0, 1).
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }

  // Objects arrive in no order of distance, so each one is tested against the best hit so far and
  // the walk goes on to the end.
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
    // rebuildBody gives a body with a single centred part that part's own shape, so there is no
    // child level to walk and the hit belongs to parts[0].
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
      if (!parts.empty() && accepts(*parts[0]->collider)) {
        test(*object, *shape, object->getWorldTransform(), parts[0]->collider);
      }
      return true;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    // Child i stands for parts[i], because rebuildBody adds the children in the order of the
    // sorted list. The flush in raycast brings the two back in step before the walk.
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
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      normal = normalInWorldSpace
                   ? r.m_hitNormalLocal
                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
    btVector3 normal{0, 0, 0};
  };

  // The layer is the one of the collider's own scene object, so two parts of one body can answer a
  // mask differently.
  bool accepts(const Collider& c) const {
    if (c.isTrigger() && !hitTriggers_) return false;
    return (mask_ & layerBit(c.sceneObject().layer())) != 0;
  }

  btScalar best() const { return collider ? distance : length_; }

  // The comparison is strict: of two hits at the same distance the first one reported stays, and a
  // hit exactly at the ray's full length does not count.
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
        // Starting from the best hit lets Bullet drop anything farther. With a ray of 10 and a hit
        // at 4 the search starts at fraction 0.4; a new hit at 0.25 is then reported at 2.5.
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
    // The basis is a pure rotation, so its transpose is its inverse, and t measured in the box's
    // frame is still a world distance.
    const btVector3 o = (from_ - pose.getOrigin()) * basis;  // basis^T v
    const btVector3 d = dir_ * basis;
    btScalar enter = 0, leave = best();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      // The ray runs parallel to this pair of faces: it either misses the box or gets no limit
      // from this axis. Dividing by d[i] would blow up here.
      if (std::fabs(d[i]) < btScalar(1e-12f)) {
        if (o[i] < -half[i] || o[i] > half[i]) return;
        continue;
      }
      const btScalar inv = 1 / d[i];
      btScalar t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
      if (t0 > t1) std::swap(t0, t1);
      // The last slab entered is the face that is hit. From x = -5 along +x at a half extent of 1,
      // t0 is 4 and t1 is 6, so the hit is at 4 on axis 0 and its normal points to -x, against the
      // ray.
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
    // With a unit direction the hit solves t^2 + 2bt + q = 0, and from outside the smaller root is
    // the entry point. A sphere of radius 1 centred 5 ahead gives b = -5, q = 24, disc = 1 and t =
    // 4.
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
    // Bullet gives overlap as a negative distance. Starting from 0 leaves out contacts that merely
    // touch or are still apart.
    if (cp.getDistance() < deepest) {
      deepest = cp.getDistance();
      // The contact normal points from the second object towards the first. If Bullet reports the
      // pair the other way round, the sign is turned so that it still pushes `first` out.
      normal = w0->getCollisionObject() == first ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }

  const btCollisionObject* first;
  btScalar deepest = 0;
  btVector3 normal{0, 0, 0};
};

}  // namespace

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask mask, QueryTriggers triggers) {
  // Pending component changes are placed first, so the ray meets the current set of colliders.
  flush();
  const float length = direction.magnitude();
  // Written as negated comparisons so that NaN is refused along with zero and negative values. hit
  // is left untouched whenever the result is false.
  if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
  const Vector3 dir = direction / length;
  // An endless ray is cut where it leaves the scene's bounds, so hit fractions keep precision.
  btVector3 lo, hi;
  broadphase_.getBroadphaseAabb(lo, hi);
  const btVector3 from = toBt(origin);
  // On each axis this takes the farther side of the bounds, which together give the distance to
  // the farthest corner. From the middle of bounds reaching 10 each way that is about 17.3, so an
  // endless ray gets a reach of about 18.3. The extra unit keeps a hit on the far border short of
  // the ray's end.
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
  // The record names a body for parts and for triggers or meshes attached to one. Other colliders
  // report no rigidbody and their own transform.
  const ColliderRecord* r = query.collider->record_;
  hit.rigidbody = (r && r->body) ? r->body->body : nullptr;
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &query.collider->transform();
  return true;
}

bool PhysicsWorld::penetration(const Collider& a, const Vector3& posA, const Quaternion& rotA,
                               const Collider& b, const Vector3& posB, const Quaternion& rotB,
                               Vector3& direction, float& distance) {
  // The flush comes before any shape is borrowed, because it can replace shapes and free the old
  // ones.
  flush();
  ShapeHolder tempA, tempB;
  auto shapeOf = [](const Collider& c, ShapeHolder& temp, btVector3& offset) -> btCollisionShape* {
    // A shape that is already built is borrowed from the record. Otherwise one is built into temp,
    // which keeps ownership and so has to outlive the contact test below.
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
  // The offset is in the collider's frame, so it turns with the given rotation before it is added.
  // Position (1, 0, 0), offset (0, 1, 0) and a quarter turn about z put the shape's centre at the
  // origin.
  objectA.setWorldTransform(btTransform(qa, toBt(posA) + quatRotate(qa, offsetA)));
  objectB.setCollisionShape(shapeB);
  objectB.setWorldTransform(btTransform(qb, toBt(posB) + quatRotate(qb, offsetB)));
  DeepestContact cb(&objectA);
  dynamics_.contactPairTest(&objectA, &objectB, cb);
  // A deepest contact of -0.2 becomes a distance of 0.2 along direction, which is the way to move
  // a out of b.
  if (!(cb.deepest < 0)) return false;
  direction = fromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
  distance = -cb.deepest;
  return true;
}

Bounds PhysicsWorld::bounds(const Collider& c) {
  flush();
  const ColliderRecord* r = c.record_;
  // A collider that is not registered or has no usable shape yields default bounds.
  if (!r || !r->shape || !r->shape->shape) return {};
  btVector3 lo, hi;
  // The pose is read from the transform now, so a move made since the last step already shows in
  // the box.
  r->shape->shape->getAabb(colliderPose(*r), lo, hi);
  Bounds b;
  b.setMinMax(fromBt(lo), fromBt(hi));
  return b;
}

Rigidbody* PhysicsWorld::attachedBody(const Collider& c) {
  // Ownership is settled while colliders are placed, so pending changes go first. A collider
  // without a usable shape gets no owner and reports null here.
  flush();
  const ColliderRecord* r = c.record_;
  return (r && r->body) ? r->body->body : nullptr;
}

}  // namespace engine::detail
