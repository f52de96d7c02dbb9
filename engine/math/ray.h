// Half-line from an origin along a unit direction, for picking and physics queries.
#pragma once

#include "engine/math/vector.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction{Vector3::forward()};

  Ray() = default;
  // direction is normalised; a zero direction stays zero.
  Ray(Vector3 inOrigin, Vector3 inDirection)
      : origin(inOrigin), direction(inDirection.normalized()) {}

  constexpr Vector3 getPoint(float distance) const { return origin + direction * distance; }

  bool operator==(const Ray&) const = default;
};

}  // namespace engine
