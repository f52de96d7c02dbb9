/*
 * Each IK pass turns the animator's grip and pinch floats into a local wrist rotation, and reach
 * combines that with the target's world pose at full weight. Feet go the same way with an identity
 * pose. The animator is looked up once in start, and without it the pass does nothing.
 */
#include "exercises/body/rig_targets_ik.h"

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

using engine::AvatarIKGoal;
using engine::Quaternion;
using engine::Vector3;

void RigTargetsIK::start() { animator = getComponent<engine::Animator>(); }

Quaternion RigTargetsIK::handPose(engine::Animator& a, const std::string& grip,
                                  const std::string& pinch, float side) const {
  // An unnamed parameter counts as 0, which makes its factor below the identity rotation.
  const float g = grip.empty() ? 0.0f : a.getFloat(grip);
  const float p = pinch.empty() ? 0.0f : a.getFloat(pinch);
  // The side factor mirrors the pinch: at 1 the left hand turns +30 degrees and the right hand
  // -30.
  return Quaternion::angleAxis(g * gripDegrees, Vector3::right()) *
         Quaternion::angleAxis(side * p * pinchDegrees, Vector3::forward());
}

void RigTargetsIK::reach(engine::Animator& a, AvatarIKGoal goal, const engine::Transform* target,
                         const Quaternion& pose) {
  if (target == nullptr) return;
  a.setIKPosition(goal, target->position());
  a.setIKPositionWeight(goal, 1);
  // The pose stands on the right of the product, so it bends about the target's own axes.
  a.setIKRotation(goal, target->rotation() * pose);
  a.setIKRotationWeight(goal, 1);
}

void RigTargetsIK::onAnimatorIK(int /*layerIndex*/) {
  engine::Animator* a = animator.get();
  if (a == nullptr) return;
  reach(*a, AvatarIKGoal::LeftHand, leftHand.get(), handPose(*a, leftGrip, leftPinch, 1.0f));
  reach(*a, AvatarIKGoal::RightHand, rightHand.get(), handPose(*a, rightGrip, rightPinch, -1.0f));
  reach(*a, AvatarIKGoal::LeftFoot, leftFoot.get(), Quaternion::identity());
  reach(*a, AvatarIKGoal::RightFoot, rightFoot.get(), Quaternion::identity());
  if (const engine::Transform* h = head.get()) {
    a->setLookAtPosition(h->position() + h->forward() * lookAtDistance);
    a->setLookAtWeight(1);
  }
}
