// Drives animator float parameters from input actions (a hand's pinch and grip, say): each frame,
// in list order, every entry's action is read as one float and written to its parameter.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"

// An action defined in place and the animator float it drives.
struct AnimationInput {
  std::string animationPropertyName;
  engine::InputAction action;
};

class AnimateOnInput : public engine::Component {
 public:
  std::vector<AnimationInput> animationInputs;
  engine::Ref<engine::Animator> animator;

 protected:
  // The actions are the component's own: they read their controls while it is enabled (entries
  // added later from their first frame on).
  void onEnable() override;
  void onDisable() override;
  void update() override;
};
