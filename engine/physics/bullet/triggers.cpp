// Trigger tracking: which collider pairs overlap a trigger this step, compared with the last
// step, turned into enter / stay / exit callbacks on the components of both sides.
#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/bullet/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

namespace {

bool involves(const Collider& c, const Collider* a, const Collider* b) {
  return a == &c || b == &c;
}

}  // namespace

// Null when the collider has no record or its record belongs to no body.
Rigidbody* PhysicsWorld::bodyOf(const Collider& c) {
  const ColliderRecord* r = c.record_;
  return (r && r->body) ? r->body->body : nullptr;
}

// Builds this step's sorted list of overlapping pairs from Bullet's contact manifolds, then
// compares it with the last step's list to queue events. No callback runs here; deliverTriggers
// does that.
void PhysicsWorld::collectTriggers() {
  currentPairs_.clear();
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int contacts = m->getNumContacts();
    if (contacts == 0) continue;
    const btCollisionObject& o0 = *m->getBody0();
    const btCollisionObject& o1 = *m->getBody1();
    // Only trigger objects go without a contact response.
    if (((o0.getCollisionFlags() | o1.getCollisionFlags()) &
         btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0) {
      continue;
    }
    for (int k = 0; k < contacts; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > 0) continue;  // near but not yet overlapping
      // Resolved per point, because the points of one manifold can carry different part indices
      // and so name different colliders.
      Collider* a = colliderOf(o0, p.m_index0);
      Collider* b = colliderOf(o1, p.m_index1);
      if (!a || !b || a == b) continue;
      // Bullet may report the two sides in either order. Sorting by id gives a pair the same key
      // every step: ids 7 and 3 become 3 in the high half and 7 in the low half.
      if (a->instanceId() > b->instanceId()) std::swap(a, b);
      currentPairs_.push_back({(std::uint64_t{static_cast<std::uint32_t>(a->instanceId())} << 32) |
                                   static_cast<std::uint32_t>(b->instanceId()),
                               a, b});
    }
  }
  auto byKey = [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; };
  // Sorting brings duplicates from several contact points together for unique, and the merge below
  // needs both lists in key order.
  std::sort(currentPairs_.begin(), currentPairs_.end(), byKey);
  currentPairs_.erase(
      std::unique(currentPairs_.begin(), currentPairs_.end(),
                  [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
      currentPairs_.end());

  // The bodies are looked up when the event is queued, so delivery still reaches them if a
  // collider has left its body by then.
  auto queue = [this](TriggerEvent e, const TriggerPair& p) {
    pendingTriggers_.push_back({e, p.a, p.b, bodyOf(*p.a), bodyOf(*p.b)});
  };
  // Walks both sorted lists at once. With keys 1, 2 before and 2, 3 now, it queues Exit for 1,
  // Stay for 2 and Enter for 3.
  std::size_t i = 0, j = 0;
  const auto& now = currentPairs_;
  const auto& before = previousPairs_;
  while (i < now.size() || j < before.size()) {
    if (j == before.size() || (i < now.size() && now[i].key < before[j].key)) {
      queue(TriggerEvent::Enter, now[i++]);
    } else if (i == now.size() || before[j].key < now[i].key) {
      queue(TriggerEvent::Exit, before[j++]);
    } else {
      queue(TriggerEvent::Stay, now[i]);
      ++i;
      ++j;
    }
  }
  // This step's pairs become the baseline for the next; the old list is cleared when the next
  // collection starts.
  std::swap(previousPairs_, currentPairs_);
}

// Settles the events of a collider that is leaving: undelivered enters and stays are cancelled,
// and pairs whose enter was delivered get an exit. It has to run while the collider still has its
// record, or bodyOf finds no body to notify.
void PhysicsWorld::purgeTriggers(const Collider& c) {
  // An enter not yet delivered is dropped together with its pair: no exit without an enter.
  for (std::size_t k = deliveredTriggers_; k < pendingTriggers_.size(); ++k) {
    PendingTrigger& e = pendingTriggers_[k];
    if (e.event == TriggerEvent::None || !involves(c, e.a, e.b)) continue;
    if (e.event == TriggerEvent::Enter) {
      const Collider* a = e.a;
      const Collider* b = e.b;
      std::erase_if(previousPairs_, [a, b](const TriggerPair& p) { return p.a == a && p.b == b; });
    }
    // A queued exit stands, since its pair has already left previousPairs_ and will not get a
    // second one below.
    if (e.event != TriggerEvent::Exit) e.event = TriggerEvent::None;
  }
  for (const TriggerPair& p : previousPairs_) {
    if (!involves(c, p.a, p.b)) continue;
    pendingTriggers_.push_back({TriggerEvent::Exit, p.a, p.b, bodyOf(*p.a), bodyOf(*p.b)});
  }
  std::erase_if(previousPairs_, [&c](const TriggerPair& p) { return involves(c, p.a, p.b); });
}

void PhysicsWorld::deliverTriggers() {
  // Callbacks may disable colliders, which queues more events: the outer loop delivers them.
  if (delivering_) return;
  delivering_ = true;
  while (deliveredTriggers_ < pendingTriggers_.size()) {
    // Copied, and the index advanced, before any callback runs: a callback can grow the vector and
    // move its elements, and purgeTriggers must count this event as delivered so that an enter in
    // progress still gets its exit.
    const PendingTrigger e = pendingTriggers_[deliveredTriggers_++];
    if (e.event == TriggerEvent::None) continue;
    notify(e.event, *e.a, e.bodyA, *e.b);
    notify(e.event, *e.b, e.bodyB, *e.a);
  }
  pendingTriggers_.clear();
  deliveredTriggers_ = 0;
  delivering_ = false;
}

// Tells the components on the collider's own object first, then those on its body's object.
void PhysicsWorld::notify(TriggerEvent event, Collider& self, Rigidbody* selfBody,
                          Collider& other) {
  auto deliver = [event, &other](const SceneObject& o) {
    const auto& components = o.components();
    // By index: a callback may add components.
    for (std::size_t i = 0; i < components.size(); ++i) {
      Component* c = components[i].get();
      // Checked for each component in turn, as an earlier callback may have destroyed or disabled
      // it.
      if (!c->isAlive() || !c->isActiveAndEnabled()) continue;
      switch (event) {
        case TriggerEvent::Enter:
          c->onTriggerEnter(other);
          break;
        case TriggerEvent::Stay:
          c->onTriggerStay(other);
          break;
        case TriggerEvent::Exit:
          c->onTriggerExit(other);
          break;
        case TriggerEvent::None:
          break;
      }
    }
  };
  deliver(self.sceneObject());
  // The body may have died since the event was queued, and a body on the collider's own object has
  // been served already.
  if (selfBody && selfBody->isAlive() && &selfBody->sceneObject() != &self.sceneObject()) {
    deliver(selfBody->sceneObject());
  }
}

}  // namespace engine::detail
