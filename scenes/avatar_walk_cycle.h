// The head-driven avatar's animator controller, built in code: a looping walk cycle of the legs
// that plays while the animator's bool "isWalking" is set, faster the larger the direction values
// "x" and "y", and rests with the legs together otherwise. Sits beside the animator.
#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/component.h"

namespace engine {
class World;
}

namespace scenes {

class AvatarWalkCycle : public engine::Component {
 public:
  // Cycles per second at a direction value of 1.
  float cadence = 1.2f;

  // Declares "x", "y" and "isWalking" on the animator and adds the walk clip (one cycle a second
  // at speed 1) for a humanoid of that height.
  static void setUp(engine::World& world, engine::Animator& animator, float height);

 protected:
  void start() override;
  void lateUpdate() override;

 private:
  engine::Ref<engine::Animator> animator_;
  int clip_ = -1;
};

}  // namespace scenes
