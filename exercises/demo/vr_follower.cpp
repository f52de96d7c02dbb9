/*
 * Blends from the stored previous pose, not the current transform, so a move made elsewhere is
 * overwritten while an object is followed; a smooth of 0 holds the stored pose.
 */
#include "exercises/demo/vr_follower.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas_group.h"

void VRFollower::update() {
  time += world().time().deltaTime();
  engine::Transform& own = transform();
  if (const engine::Transform* followed = T.get()) {
    const float k = engine::mathf::clamp01(smooth);
    own.setPositionAndRotation(previousPos + (followed->position() - previousPos) * k,
                               engine::Quaternion::lerp(previousRot, followed->rotation(), k));
    previousPos = own.position();
    previousRot = own.rotation();
  }
  // Alpha is passed unclamped: 15.25 s gives 0.75, and earlier values exceed 1.
  if (auto* group = getComponent<engine::CanvasGroup>()) group->setAlpha(16 - time);
}
