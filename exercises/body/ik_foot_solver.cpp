/*
 * Keeps a foot planted until the ground found beside the body lies too far from its last target,
 * then moves it there along an arc. lerp is the progress of that step, and start() sets it to 1 so
 * that the foot begins at rest. update() places the foot before advancing the step, so each
 * advance shows on the next call.
 */
#include "exercises/body/ik_foot_solver.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"

using engine::Vector3;

void IKFootSolver::start() {
  footSpacing = transform().localPosition().x;
  oldPosition = currentPosition = newPosition = transform().position();
  lerp = 1;
}

void IKFootSolver::update() {
  engine::Transform& foot = transform();
  foot.setPosition(currentPosition + Vector3{0.0f, footYPosOffset, 0.0f});
  foot.setLocalRotation(engine::Quaternion::euler(footRotOffset));

  if (const engine::Transform* b = body.get()) {
    const Vector3 origin =
        b->position() + b->right() * footSpacing + Vector3{0.0f, rayStartYOffset, 0.0f};
    engine::RaycastHit hit;
    const IKFootSolver* other = otherFoot.get();
    // The reach is measured from the last target, not the foot, and a step waits while either foot
    // reports that it is moving.
    if (world().service<engine::Physics>().raycast(origin, Vector3::down(), hit, rayLength,
                                                   terrainLayer) &&
        Vector3::distance(newPosition, hit.point) > stepDistance &&
        (other == nullptr || !other->IsMoving()) && !IsMoving()) {
      lerp = 0;
      Vector3 d = hit.point - currentPosition;
      // Only the horizontal direction counts, so a slope does not tilt the step.
      d.y = 0;
      d = d.normalized();
      const float alpha = Vector3::angle(b->forward(), d);
      // Backward counts as forward here: 180 degrees takes stepLength, while 90 takes
      // sideStepLength.
      isMovingForward = alpha < 50 || alpha > 130;
      newPosition = hit.point + d * (isMovingForward ? stepLength : sideStepLength) + footOffset;
    }
  }

  if (lerp < 1) {
    const float s = engine::mathf::clamp01(lerp);
    currentPosition = oldPosition + (newPosition - oldPosition) * s;
    // The sine is 0 at the start and 1 at lerp 0.5, so the foot is lifted by the full stepHeight
    // halfway through.
    currentPosition.y += std::sin(lerp * engine::kPi) * stepHeight;
    lerp += world().time().deltaTime() * speed;
  } else {
    // The next step starts from where this one was headed.
    oldPosition = newPosition;
  }
}
