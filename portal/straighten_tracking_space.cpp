#include "portal/straighten_tracking_space.h"

#include "engine/core/world.h"
#include "engine/math/quaternion.h"

namespace Quendal::Luminarch {

void StraightenTrackingSpace::Straighten() {
  const engine::Quaternion current = transform().rotation();
  // The engine's Euler angles apply z, then x, then y: y is the turn about the vertical.
  const float yaw = current.eulerAngles().y;
  const engine::Quaternion level = engine::Quaternion::euler(0, yaw, 0);
  if (!useLerp) {
    transform().setRotation(level);
    return;
  }
  transform().setRotation(
      engine::Quaternion::lerpUnclamped(current, level, speed * world().time().deltaTime()));
}

}  // namespace Quendal::Luminarch
