// Pair filtering: the layer collision matrix, ignored collider pairs, and the decisions on which
// pairs Bullet creates, which collide each step and what a character controller collides with.
#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/bullet/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

namespace {

// Gives the same key for either argument order by putting the smaller id in the upper 32 bits: ids
// 7 and 3 both ways yield (3 << 32) | 7. Widening lo before the shift is required, as shifting a
// 32-bit value by 32 is undefined.
std::uint64_t pairKey(int a, int b) {
  const auto lo = static_cast<std::uint32_t>(std::min(a, b));
  const auto hi = static_cast<std::uint32_t>(std::max(a, b));
  return (std::uint64_t{lo} << 32) | hi;
}

// Null for a collider that belongs to no body. The downcasts rely on kind matching the record's
// real type.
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
    // A body's object stands for all of its parts, so fn may run several times, or not at all when
    // parts is empty.
    for (const ColliderRecord* part : static_cast<const BodyRecord&>(p).parts) fn(*part->collider);
  }
}

// Skips the narrow phase of pairs that the layer matrix or ignore list rule out, each step, so
// that changes to either take effect at once without rebuilding the broad phase.
class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  FilteringDispatcher(btCollisionConfiguration* configuration, const PhysicsWorld& owner)
      : btCollisionDispatcher(configuration), owner_(owner) {
    // Bullet takes a plain function pointer, hence the static callback, which recovers this object
    // from its dispatcher argument.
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
        // getAllContactManifolds appends, so the array must be emptied first or manifolds of an
        // earlier pair would be cleared too. Keeping it as a member reuses its storage between
        // pairs.
        self.manifolds_.resize(0);
        pair.m_algorithm->getAllContactManifolds(self.manifolds_);
        for (int i = 0; i < self.manifolds_.size(); ++i) self.manifolds_[i]->clearManifold();
      }
      // The pair itself stays in the broad phase, so contacts can form again in a later step once
      // the pair is allowed.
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
    // Objects without a proxy never get a pair.
    return a && b && owner_.pairWanted(*a, *b);
  }

 private:
  const PhysicsWorld& owner_;
};

}  // namespace

// The dispatcher keeps a reference to owner and asks it about pairs each step, so owner must
// outlive it.
std::unique_ptr<btCollisionDispatcher> makeFilteringDispatcher(
    btCollisionConfiguration* configuration, const PhysicsWorld& owner) {
  return std::make_unique<FilteringDispatcher>(configuration, owner);
}

std::unique_ptr<btOverlapFilterCallback> makePairFilter(const PhysicsWorld& owner) {
  return std::make_unique<PairFilter>(owner);
}

// Removes each ignored pair that names c, whichever half of the key holds its id.
void PhysicsWorld::forgetCollider(const Collider& c) {
  if (ignoredPairs_.empty()) return;
  const auto id = static_cast<std::uint32_t>(c.instanceId());
  std::erase_if(ignoredPairs_, [id](std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32) == id || static_cast<std::uint32_t>(key) == id;
  });
}

// A body answers with the layer of its own scene object; the layers of its parts are not
// consulted.
int PhysicsWorld::layerOf(const Proxy& p) const {
  if (p.kind == ProxyKind::Collider) {
    return static_cast<const ColliderRecord&>(p).collider->sceneObject().layer();
  }
  return static_cast<const BodyRecord&>(p).body->sceneObject().layer();
}

// Considers only ownership, body type, trigger flag and role. Layers and ignored pairs are left to
// pairCollides, which runs every step, because a pair refused here is not offered to the
// dispatcher at all.
bool PhysicsWorld::pairWanted(const Proxy& a, const Proxy& b) const {
  const BodyRecord* ownerA = ownerBody(a);
  const BodyRecord* ownerB = ownerBody(b);
  // The null test matters: two colliders without a body both have a null owner and must not count
  // as sharing one.
  if (ownerA && ownerA == ownerB) return false;
  auto dynamic = [](const Proxy& p) {
    return p.kind == ProxyKind::Body && !static_cast<const BodyRecord&>(p).rb->isKinematicObject();
  };
  auto trigger = [](const Proxy& p) {
    return p.kind == ProxyKind::Collider &&
           static_cast<const ColliderRecord&>(p).collider->isTrigger();
  };
  auto movable = [](const Proxy& p) {
    return p.kind == ProxyKind::Body ||
           static_cast<const ColliderRecord&>(p).role != ColliderRole::Static;
  };
  // A kinematic body against a static trigger fails this test but passes the next; against a
  // static solid collider it fails both, so no pair is made.
  if (dynamic(a) || dynamic(b)) return true;
  // Without a dynamic body only triggers care, and only when something can move into them.
  return (trigger(a) || trigger(b)) && (movable(a) || movable(b));
}

// One ignored collider pair is enough to rule out the two whole objects, even if their other parts
// are not ignored.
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
  // The flag skips both layer lookups while the matrix has no exclusions, which is worthwhile as
  // this runs for each overlapping pair.
  if (!allLayersCollide_ && !layersCollide(layerOf(*pa), layerOf(*pb))) return false;
  return ignoredPairs_.empty() || !ignoredBetween(*pa, *pb);
}

// Used by the controller's sweeps and overlap tests to choose obstacles. It excludes the
// controller's own object, which would otherwise be found at the start of each sweep, and
// standalone triggers, which must not block movement.
bool PhysicsWorld::collidesWithController(const ColliderRecord& controller,
                                          const btCollisionObject& other) const {
  if (&other == controller.object.get()) return false;
  const Proxy* p = proxyOf(other);
  if (!p) return false;
  if (p->kind == ProxyKind::Collider &&
      static_cast<const ColliderRecord*>(p)->collider->isTrigger()) {
    return false;
  }
  if (!layersCollide(layerOf(controller), layerOf(*p))) return false;
  return ignoredPairs_.empty() || !ignoredBetween(controller, *p);
}

// Argument order does not matter, and un-ignoring a pair that was not ignored does nothing.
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

// Writes both rows to keep the matrix symmetric: separating layers 2 and 5 clears bit 5 in row 2
// and bit 2 in row 5.
void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (collide) {
    layerMasks_[index(a)] |= layerBit(b);
    layerMasks_[index(b)] |= layerBit(a);
  } else {
    layerMasks_[index(a)] &= ~layerBit(b);
    layerMasks_[index(b)] &= ~layerBit(a);
  }
  // Must be recomputed after each change, since pairCollides ignores the matrix while this flag is
  // true.
  allLayersCollide_ = std::all_of(layerMasks_.begin(), layerMasks_.end(),
                                  [](LayerMask m) { return m == kAllLayers; });
}

// Maps a Bullet hit back to a collider. For a body, childIndex selects the entry in parts, so
// parts must keep the order of the compound's children. The result can be null, so callers have to
// check it.
Collider* PhysicsWorld::colliderOf(const btCollisionObject& object, int childIndex) const {
  const Proxy* p = proxyOf(object);
  if (!p) return nullptr;
  if (p->kind == ProxyKind::Collider) return static_cast<const ColliderRecord*>(p)->collider;
  const auto& parts = static_cast<const BodyRecord*>(p)->parts;
  if (parts.empty()) return nullptr;
  // A negative or out-of-range index falls back to the first part, so a hit on a body that has
  // parts still yields a collider.
  if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= parts.size()) childIndex = 0;
  return parts[static_cast<std::size_t>(childIndex)]->collider;
}

}  // namespace engine::detail
