// Feeds the avatar's animator with the tracked head's horizontal speed in body space, each
// physics step: "x" and "y" ease toward the clamped sideways and forward speed, "isWalking" says
// whether the head moves faster than a threshold. Sits beside the HeadBodyRig and the animator.
#pragma once

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "exercises/body/head_body_rig.h"

class WalkingController : public engine::Component {
 public:
  float speedMinimum = 0.05f;  // m/s
  float lerpFactor = 0.3f;     // 0 … 1, per physics step

 protected:
  void start() override;
  void fixedUpdate() override;

 private:
  engine::Ref<engine::Animator> animator;
  engine::Ref<HeadBodyRig> rig;
  engine::Ref<engine::Transform> headTarget;
  engine::Vector3 previousPosition;
};
