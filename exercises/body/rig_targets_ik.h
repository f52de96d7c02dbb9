// Scene glue between a body rig and its humanoid: in the animator's inverse-kinematics pass the
// limbs reach for the rig's targets (hands and feet with position and rotation, the head looks
// along its target's forward axis), and each hand bends into its grip and pinch pose by the
// animator float parameters named here. Targets left unset leave their limbs to the animation.
#pragma once

#include <string>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

class RigTargetsIK : public engine::Component {
 public:
  engine::Ref<engine::Transform> head;
  engine::Ref<engine::Transform> leftHand;
  engine::Ref<engine::Transform> rightHand;
  engine::Ref<engine::Transform> leftFoot;
  engine::Ref<engine::Transform> rightFoot;
  float lookAtDistance = 2;  // metres along the head target's forward axis

  // Animator floats (0 … 1) of the hand poses; empty names are not read.
  std::string leftGrip, leftPinch, rightGrip, rightPinch;
  float gripDegrees = 60;   // wrist curl of a full grip
  float pinchDegrees = 30;  // inward turn of a full pinch

  void onAnimatorIK(int layerIndex) override;

 protected:
  void start() override;

 private:
  void reach(engine::Animator& a, engine::AvatarIKGoal goal, const engine::Transform* target,
             const engine::Quaternion& pose);
  engine::Quaternion handPose(engine::Animator& a, const std::string& grip,
                              const std::string& pinch, float side) const;

  engine::Ref<engine::Animator> animator;
};
