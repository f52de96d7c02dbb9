/*
 * Copies the target's world position, and its rotation when asked, onto this object; without a
 * target the object stays where it is.
 */
#include "portal/portal_util_follow_transform.h"

#include "engine/core/transform.h"

namespace Quendal::Luminarch {

void PortalUtil_FollowTransform::Follow() {
  const engine::SceneObject* target = Target.get();
  if (target == nullptr) return;
  const engine::Transform& to = target->transform();
  if (FollowRotation) {
    transform().setPositionAndRotation(to.position(), to.rotation());
  } else {
    transform().setPosition(to.position());
  }
}

}  // namespace Quendal::Luminarch
