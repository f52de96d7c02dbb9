/*
 * Generates a one-second leg cycle from a sine wave and then, every frame, sets how fast it plays
 * from the walking parameters. setUp runs while the scene is built; start finds the clip it added
 * and lateUpdate drives it, doing nothing without an animator or a clip.
 */
#include "scenes/avatar_walk_cycle.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/humanoid.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace scenes {

using engine::Quaternion;
using engine::Vector3;

void AvatarWalkCycle::setUp(engine::World& world, engine::Animator& animator, float height) {
  using Type = engine::AnimatorControllerParameterType;
  animator.addParameter("x", Type::Float);
  animator.addParameter("y", Type::Float);
  animator.addParameter("isWalking", Type::Bool);
  auto& clip = world.createAsset<engine::AnimationClip>();
  clip.setName("Walk");
  const Vector3 hips = engine::humanoidRestPosition(engine::HumanBodyBones::Hips, height);
  // About x: a negative angle swings a leg forward, a positive one bends a knee back.
  const auto swing = [](float degrees) { return Quaternion::angleAxis(degrees, Vector3::right()); };
  // Nine keys, the last repeating the first so that the loop closes. At k = 2, s is 1: the left
  // thigh is 25 degrees forward with its knee bent 35, the right thigh 25 back with a straight
  // knee.
  for (int k = 0; k <= 8; ++k) {
    const float t = 0.125f * static_cast<float>(k);
    const float s = std::sin(2 * engine::kPi * t);
    clip.addPositionKey("Hips", t, hips + Vector3{0, 0.015f * std::fabs(s), 0});
    clip.addRotationKey("Hips/LeftUpperLeg", t, swing(-25 * s));
    clip.addRotationKey("Hips/RightUpperLeg", t, swing(25 * s));
    clip.addRotationKey("Hips/LeftUpperLeg/LeftLowerLeg", t, swing(35 * std::max(s, 0.0f)));
    clip.addRotationKey("Hips/RightUpperLeg/RightLowerLeg", t, swing(35 * std::max(-s, 0.0f)));
  }
  animator.addClip(clip, engine::ClipPlayback::Loop);
}

void AvatarWalkCycle::start() {
  animator_ = getComponent<engine::Animator>();
  if (animator_ && animator_->clipCount() > 0) clip_ = animator_->clipCount() - 1;
}

void AvatarWalkCycle::lateUpdate() {
  engine::Animator* a = animator_.get();
  if (a == nullptr || clip_ < 0) return;
  // At clip time 0 the sine is 0, which is the pose with the legs together.
  if (!a->getBool("isWalking")) {
    a->setSpeed(0);
    a->setClipTime(clip_, 0);
    return;
  }
  const float pace =
      std::sqrt(a->getFloat("x") * a->getFloat("x") + a->getFloat("y") * a->getFloat("y"));
  // With the default cadence, a pace of 0.1 is raised to 0.4 and gives speed 0.48; a pace of 3 is
  // cut to 1.5 and gives 1.8.
  a->setSpeed(cadence * engine::mathf::clamp(pace, 0.4f, 1.5f));
}

}  // namespace scenes
