/*
 * Differences the head's position between physics steps, turns the result into body space and
 * blends it into the animator's floats. Those floats are also the smoothing state, read back each
 * step, so other code writing "x" or "y" changes the easing.
 */
#include "exercises/body/walking_controller.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"

using engine::Vector3;
namespace mathf = engine::mathf;

void WalkingController::start() {
  animator = getComponent<engine::Animator>();
  rig = getComponent<HeadBodyRig>();
  if (rig) headTarget = rig->head.VRTarget;
  // Gives the first step a real starting point instead of a jump from the zero vector.
  if (headTarget) previousPosition = headTarget->position();
}

void WalkingController::fixedUpdate() {
  engine::Animator* a = animator.get();
  const engine::Transform* headPose = headTarget.get();
  if (a == nullptr || headPose == nullptr) return;
  const float dt = world().time().deltaTime();
  if (dt <= 0) return;
  const Vector3 p = headPose->position();
  const Vector3 v{(p.x - previousPosition.x) / dt, 0.0f, (p.z - previousPosition.z) / dt};
  const Vector3 l = transform().inverseTransformDirection(v);
  previousPosition = p;
  const float cx = a->getFloat("x");
  const float cy = a->getFloat("y");
  // Uses the unclamped, unsmoothed speed, so the flag reacts before the floats do.
  a->setBool("isWalking", l.magnitude() > speedMinimum);
  const float k = mathf::clamp01(lerpFactor);
  // With a factor of 0.3 and a target of 1, x goes 0, 0.3, 0.51.
  a->setFloat("x", cx + (mathf::clamp(l.x, -1.0f, 1.0f) - cx) * k);
  a->setFloat("y", cy + (mathf::clamp(l.z, -1.0f, 1.0f) - cy) * k);
}
