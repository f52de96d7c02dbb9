/*
 * Looks the animator up once in start(), then in each inverse-kinematics pass casts a ray down for
 * each foot and moves its goal to the hit. Without an animator the pass does nothing.
 */
#include "exercises/body/character_legs.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

using engine::AvatarIKGoal;
using engine::Vector3;

namespace {
// What a ray cast sees unless told otherwise: every layer but "Ignore Raycast".
constexpr engine::LayerMask kDefaultRaycastLayers =
    engine::kAllLayers & ~engine::layerBit(engine::Layers::kIgnoreRaycast);
}  // namespace

void CharacterLegs::start() { animator = getComponent<engine::Animator>(); }

void CharacterLegs::onAnimatorIK(int /*layerIndex*/) {
  engine::Animator* a = animator.get();
  if (a == nullptr) return;
  auto& physics = world().service<engine::Physics>();
  for (const AvatarIKGoal goal : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
    const Vector3 p = a->getIKPosition(goal);
    engine::RaycastHit hit;
    // Starting one unit higher lets a foot animated slightly below the ground still find it: at
    // -0.1 over ground at 0, the ray starts at 0.9.
    if (physics.raycast(p + Vector3::up(), Vector3::down(), hit, engine::mathf::kInfinity,
                        kDefaultRaycastLayers)) {
      a->setIKPositionWeight(goal, 1);
      a->setIKPosition(goal, hit.point + Vector3{0.0f, footOffset, 0.0f});
    }
  }
}
