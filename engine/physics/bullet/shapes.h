// Builds Bullet shapes from a collider's shape description and its transform's lossy scale.
#pragma once

#include "engine/physics/bullet/physics_world.h"

namespace engine::detail {

// Fills holder with the scaled shape (no shape for an empty or missing mesh) and offset with
// the scaled shape center in the transform's frame.
void buildShape(const ColliderShape& desc, const Vector3& scale, ShapeHolder& holder,
                btVector3& offset);

// Lossy scales this close count as unchanged (they carry rounding from the world matrix).
bool sameScale(const Vector3& a, const Vector3& b);

}  // namespace engine::detail
