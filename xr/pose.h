// A tracked pose: position and orientation, in the headset's tracking space unless said otherwise.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace xr {

struct Pose {
  engine::Vector3 position;
  engine::Quaternion rotation;

  engine::Vector3 right() const { return rotation * engine::Vector3::right(); }
  engine::Vector3 forward() const { return rotation * engine::Vector3::forward(); }
};

}  // namespace xr
