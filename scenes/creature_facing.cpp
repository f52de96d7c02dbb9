/*
 * Takes the horizontal direction from the creature to the main camera each frame and applies one
 * yaw to the body and the lights.
 */
#include "scenes/creature_facing.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"

namespace scenes {

void CreatureFacing::lateUpdate() {
  const engine::Camera* camera = engine::Camera::main(world());
  if (camera == nullptr) return;
  const engine::Vector3 toUser = camera->transform().position() - transform().position();
  // Almost straight above or below, the direction has no meaning, so the last turn is kept.
  if (toUser.x * toUser.x + toUser.z * toUser.z < 1e-6f) return;
  // The front is −z: a yaw of 0 faces a user on the −z side.
  const float yaw = std::atan2(-toUser.x, -toUser.z) * engine::mathf::kRad2Deg;
  const engine::Quaternion turn = engine::Quaternion::euler(0, yaw, 0);
  if (engine::Transform* b = body.get()) b->setLocalRotation(turn);
  // Starts from the stored place, so turns never add up over frames.
  for (const Light& l : lights) {
    if (engine::Transform* t = l.transform.get()) t->setLocalPosition(turn * l.localPosition);
  }
}

}  // namespace scenes
