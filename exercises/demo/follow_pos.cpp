/*
 * The offset is added in world axes, so turning the target does not swing the object around it.
 */
#include "exercises/demo/follow_pos.h"

#include "engine/core/transform.h"

void FollowPos::update() {
  if (const engine::SceneObject* t = target.get()) {
    transform().setPosition(t->transform().position() + offset);
  }
}
