// Infinite plane dot(normal, p) + distance = 0 with a unit normal; the side the normal
// points to is positive.
#pragma once

#include "engine/math/ray.h"
#include "engine/math/vector.h"

namespace engine {

struct Plane {
  Vector3 normal;
  float distance{};

  Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint)
      : normal(inNormal.normalized()), distance(-Vector3::dot(normal, inPoint)) {}
  // Normal follows the winding: cross(b - a, c - a).
  Plane(Vector3 a, Vector3 b, Vector3 c)
      : normal(Vector3::cross(b - a, c - a).normalized()), distance(-Vector3::dot(normal, a)) {}
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

  // Signed: positive on the side the normal points to.
  constexpr float getDistanceToPoint(Vector3 p) const { return Vector3::dot(normal, p) + distance; }
  constexpr Vector3 closestPointOnPlane(Vector3 p) const {
    return p - normal * getDistanceToPoint(p);
  }
  constexpr bool getSide(Vector3 p) const { return getDistanceToPoint(p) > 0.0f; }
  constexpr bool sameSide(Vector3 a, Vector3 b) const { return getSide(a) == getSide(b); }

  // Distance along the ray to the plane in enter. False when the ray is parallel
  // (enter = 0) or the plane lies behind the origin (enter < 0).
  bool raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::dot(ray.direction, normal);
    const float toPlane = -getDistanceToPoint(ray.origin);
    if (mathf::approximately(along, 0.0f)) {
      enter = 0.0f;
      return false;
    }
    enter = toPlane / along;
    return enter >= 0.0f;
  }

  Plane flipped() const { return Plane{-normal, -distance}; }

  bool operator==(const Plane&) const = default;
};

}  // namespace engine
