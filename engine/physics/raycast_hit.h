// What a ray cast reports about the nearest surface it met, and whether trigger colliders count.
#pragma once

#include "engine/math/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Whether scene queries report trigger colliders.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // of the surface, facing the ray's origin
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
  Transform* transform = nullptr;  // the body's transform, else the collider's
};

}  // namespace engine
