// Axis-aligned bounding box stored as center and half-extents, for culling and queries.
#pragma once

#include "engine/math/vector.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // Takes the full size; extents are half of it.
  constexpr Bounds(Vector3 inCenter, Vector3 size) : center(inCenter), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }

  constexpr void setMinMax(Vector3 lo, Vector3 hi) {
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
  }

  // p itself when inside, else the nearest point on the surface.
  constexpr Vector3 closestPoint(Vector3 p) const {
    return Vector3::min(Vector3::max(p, min()), max());
  }
  // Surface points count as inside.
  constexpr bool contains(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Touching boxes intersect.
  constexpr bool intersects(const Bounds& o) const {
    const Vector3 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z &&
           hi.z >= olo.z;
  }
  constexpr float sqrDistance(Vector3 p) const { return (closestPoint(p) - p).sqrMagnitude(); }

  constexpr void encapsulate(Vector3 p) {
    setMinMax(Vector3::min(min(), p), Vector3::max(max(), p));
  }
  constexpr void encapsulate(const Bounds& o) {
    setMinMax(Vector3::min(min(), o.min()), Vector3::max(max(), o.max()));
  }
  // Grows the size (not the extents) by amount on every axis.
  constexpr void expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }
  constexpr void expand(Vector3 amount) { extents += amount * 0.5f; }

  constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
