// The Bullet side of the physics service: the simulation, the records that tie colliders and
// bodies to Bullet objects, pair filtering, trigger tracking and the scene queries. Only the
// physics library's own sources include this header.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/layers.h"
#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class MeshGeometry;
class Rigidbody;
class Transform;
class World;

namespace detail {

inline btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// What a Bullet object's user pointer leads to.
enum class ProxyKind : std::uint8_t { Collider, Body };

struct Proxy {
  explicit Proxy(ProxyKind k) : kind(k) {}
  ProxyKind kind;
};

inline const Proxy* proxyOf(const btCollisionObject& o) {
  return static_cast<const Proxy*>(o.getUserPointer());
}

// A collider's place in the simulation.
enum class ColliderRole : std::uint8_t {
  None,        // no usable shape (an empty mesh, say)
  Static,      // its own static object
  Controller,  // a character controller's kinematic capsule
  Attached,    // its own kinematic object that follows a body (triggers and meshes on bodies)
  Part,        // a child of its body's compound shape
};

// A built shape with whatever it references; kept alive until nothing in Bullet points at it.
struct ShapeHolder {
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;
  std::unique_ptr<btCollisionShape> shape;  // declared last: released first
};

struct BodyRecord;

struct ColliderRecord : Proxy {
  ColliderRecord(Collider& c, bool isController)
      : Proxy(ProxyKind::Collider), collider(&c), controller(isController) {}

  Collider* collider;
  bool controller;
  ColliderRole role = ColliderRole::None;
  BodyRecord* body = nullptr;  // owner, for Part and Attached
  std::unique_ptr<ShapeHolder> shape;
  Vector3 builtScale;         // lossy scale the shape was built for
  btVector3 offset{0, 0, 0};  // shape center in the transform's frame, scaled
  const MeshGeometry* meshSource = nullptr;
  std::uint64_t meshVersion = 0;
  std::unique_ptr<btCollisionObject> object;  // for the standalone roles
  bool inWorld = false;
  btTransform childLocal = btTransform::getIdentity();  // Part: pose in the body's frame
  Matrix4x4 lastMatrix;  // the transform's matrix when its pose was last pushed
  std::size_t index = 0;
  bool queued = false;
  bool shapeDirty = true;
  bool isMesh = false;
};

struct BodyRecord : Proxy {
  explicit BodyRecord(Rigidbody& b);

  Rigidbody* body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rb;
  std::vector<ColliderRecord*> parts;
  std::vector<ColliderRecord*> attached;
  Matrix4x4 lastMatrix;
  std::size_t index = 0;
  bool inWorld = false;
  bool queued = false;
  bool activeLastStep = false;
};

struct SweepHit {
  float fraction = 1.0f;
  btVector3 normal{0, 0, 0};
};

class PhysicsWorld;

// The dispatcher that skips the narrow phase of pairs ruled out each step, and the broad-phase
// filter that decides once per pair (filtering.cpp).
std::unique_ptr<btCollisionDispatcher> makeFilteringDispatcher(
    btCollisionConfiguration* configuration, const PhysicsWorld& owner);
std::unique_ptr<btOverlapFilterCallback> makePairFilter(const PhysicsWorld& owner);

class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return world_; }

  // --- Components (records.cpp) ---
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  // Shape settings or trigger flag (shapeToo), or the place in the hierarchy.
  void colliderChanged(Collider& c, bool shapeToo);
  void forgetCollider(const Collider& c);  // drops its ignore pairs (filtering.cpp)
  void addBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  void bodyChanged(Rigidbody& b);  // mass, kinematic or gravity flag

  // --- Frame (records.cpp; the step in physics_world.cpp) ---
  // Builds and places whatever changed since the last call.
  void flush();
  // Moved transforms to Bullet.
  void pushTransforms();
  void step(float dt);

  // --- Settings (filtering.cpp) ---
  Vector3 gravity() const { return fromBt(dynamics_.getGravity()); }
  void setGravity(const Vector3& g) { dynamics_.setGravity(toBt(g)); }
  void setIgnore(const Collider& a, const Collider& b, bool ignore);
  bool ignored(const Collider& a, const Collider& b) const;
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const { return (layerMasks_[index(a)] & layerBit(b)) != 0; }

  // --- Queries (queries.cpp) ---
  bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
               LayerMask mask, QueryTriggers triggers);
  bool penetration(const Collider& a, const Vector3& posA, const Quaternion& rotA,
                   const Collider& b, const Vector3& posB, const Quaternion& rotB,
                   Vector3& direction, float& distance);
  Bounds bounds(const Collider& c);
  Rigidbody* attachedBody(const Collider& c);

  // --- Character controllers (controller.cpp) ---
  // Moves the controller's capsule; returns the displacement actually made.
  CollisionFlags moveController(CharacterController& cc, const Vector3& motion,
                                Vector3& displacement);

  // --- Used by the filters and callbacks (filtering.cpp) ---
  bool pairWanted(const Proxy& a, const Proxy& b) const;  // structural, at pair creation
  bool pairCollides(const btCollisionObject& a, const btCollisionObject& b) const;  // per step
  bool collidesWithController(const ColliderRecord& controller,
                              const btCollisionObject& other) const;
  Collider* colliderOf(const btCollisionObject& object, int childIndex) const;
  int layerOf(const Proxy& p) const;
  bool ignoredBetween(const Proxy& a, const Proxy& b) const;

 private:
  struct TriggerPair {
    std::uint64_t key;
    Collider* a;
    Collider* b;
  };
  enum class TriggerEvent : std::uint8_t { None, Enter, Stay, Exit };
  struct PendingTrigger {
    TriggerEvent event;
    Collider* a;
    Collider* b;
    Rigidbody* bodyA;
    Rigidbody* bodyB;
  };

  static std::size_t index(int layer) { return static_cast<std::size_t>(layer) & 31u; }

  // Records (records.cpp).
  void markCollider(ColliderRecord& r, bool shapeToo);
  void markBody(BodyRecord& b);
  void markSubtree(Rigidbody& b);
  BodyRecord* ownerOf(const Collider& c) const;
  void placeCollider(ColliderRecord& r);
  void detachCollider(ColliderRecord& r);
  void rebuildShape(ColliderRecord& r, const Vector3& scale);
  void rebuildBody(BodyRecord& b);
  void removeBodyFromWorld(BodyRecord& b);
  btTransform colliderPose(const ColliderRecord& r) const;  // from the transform, now
  btTransform bodyPose(const BodyRecord& b) const;
  void pushStandalone(ColliderRecord& r);
  bool checkPart(BodyRecord& b, ColliderRecord& p, bool bodyMoved);
  void writeBack();
  void applyForces(float dt);  // physics_world.cpp

  // Triggers (triggers.cpp).
  void collectTriggers();
  void purgeTriggers(const Collider& c);
  void deliverTriggers();
  static Rigidbody* bodyOf(const Collider& c);
  void notify(TriggerEvent event, Collider& self, Rigidbody* selfBody, Collider& other);

  // Character controllers (controller.cpp).
  bool sweepController(const ColliderRecord& r, const btVector3& from, const btVector3& to,
                       SweepHit& hit) const;
  btVector3 depenetrateController(ColliderRecord& r, const btVector3& at);

  World& world_;

  // Construction order matters: the dynamics world refers to the four before it.
  btDefaultCollisionConfiguration configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  btDiscreteDynamicsWorld dynamics_;

  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<ColliderRecord*> dirtyColliders_;
  std::vector<BodyRecord*> dirtyBodies_;
  std::vector<std::unique_ptr<ShapeHolder>> retiredShapes_;  // freed after the next flush
  std::vector<Collider*> scratchColliders_;

  std::array<LayerMask, 32> layerMasks_;
  bool allLayersCollide_ = true;                    // spares the per-pair layer lookups
  std::unordered_set<std::uint64_t> ignoredPairs_;  // instance ids, smaller first

  std::vector<TriggerPair> currentPairs_, previousPairs_;
  std::vector<PendingTrigger> pendingTriggers_;
  std::size_t deliveredTriggers_ = 0;
  bool delivering_ = false;
};

}  // namespace detail
}  // namespace engine
