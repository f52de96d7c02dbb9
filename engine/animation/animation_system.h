// The world's animation service: enabled animators register here, and in the frame's animation
// step (after the late per-frame callbacks) each one applies its clips and runs its
// inverse-kinematics pass, in the order they were enabled.
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace engine {

class Animator;

class AnimationSystem : public System {
 public:
  explicit AnimationSystem(World& world);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void animate() override;

  // Animators enabled during the step join in the next frame.
  void add(Animator& animator);
  void remove(Animator& animator);
  int animatorCount() const { return count_; }

 private:
  void compact();

  World& world_;
  std::vector<Animator*> animators_;  // null where one left during the step
  int count_ = 0;
  bool stepping_ = false;
  bool holes_ = false;
};

}  // namespace engine
