/*
 * Moves through the transform reference taken in awake, and reverses the whole speed vector, not
 * just z, at the limit.
 */
#include "exercises/demo/omni_decal_movement.h"

#include <cmath>

#include "engine/core/world.h"

void OmniDecalMovement::awake() { m_transform = transform(); }

void OmniDecalMovement::update() {
  engine::Transform* t = m_transform.get();
  if (t == nullptr) return;
  t->setPosition(t->position() + m_speed * world().time().deltaTime());
  if (std::fabs(t->position().z) > 2) m_speed = -m_speed;
}
