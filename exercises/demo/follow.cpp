/*
 * Position moves on a spring whose velocity carries over between frames in currentVelocity, while
 * rotation closes a share of the remaining angle each frame.
 */
#include "exercises/demo/follow.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"

void Follow::start() {
  if (!target) world().logger().error("Target not assigned.");
}

void Follow::lateUpdate() {
  const engine::Transform* t = target.get();
  if (t == nullptr) return;
  const float dt = world().time().deltaTime();
  const engine::Vector3 to = t->position();
  // Only the goal is clamped, so an object starting below 1.5 rises to it gradually.
  const engine::Vector3 goal{to.x, engine::mathf::clamp(to.y, 1.5f, 1000.0f), to.z};
  engine::Transform& own = transform();
  own.setPosition(engine::Vector3::smoothDamp(own.position(), goal, currentVelocity,
                                              positionSmoothTime, engine::mathf::kInfinity, dt));
  // No smoothing time turns it at once.
  const float turn = rotationSmoothTime > 0 ? dt / rotationSmoothTime : 1.0f;
  // At 0.3 s of smoothing, a frame of 0.015 s turns it 5% of the remaining way.
  own.setRotation(engine::Quaternion::slerp(own.rotation(), t->rotation(), turn));
}
