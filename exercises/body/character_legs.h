// Animator foot IK on the ground: in the animator's inverse-kinematics pass each foot (left, then
// right) is put on the ground found straight below where the animation placed it, raised by
// footOffset. A foot with no ground below it keeps its animated place.
#pragma once

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class CharacterLegs : public engine::Component {
 public:
  float footOffset = 0;  // height of the foot above the ground hit

  void onAnimatorIK(int layerIndex) override;

 protected:
  void start() override;

 private:
  engine::Ref<engine::Animator> animator;
};
