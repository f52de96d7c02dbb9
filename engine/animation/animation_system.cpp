/*
 * Steps the registered animators once per frame. Each animator holds its own slot number, so
 * leaving needs no search: the slot becomes null and compact() closes the gap in order, at once
 * or, during a step, after the walk.
 */
#include "engine/animation/animation_system.h"

#include "engine/animation/animator.h"

namespace engine {

AnimationSystem::AnimationSystem(World& world) : world_(world) {}

AnimationSystem::~AnimationSystem() {
  // Animators that outlive the service must not call back into it from their own destructors.
  for (Animator* a : animators_) {
    if (a != nullptr) {
      a->system_ = nullptr;
      a->systemIndex_ = -1;
    }
  }
}

void AnimationSystem::add(Animator& animator) {
  if (animator.system_ != nullptr) return;
  animator.system_ = this;
  animator.systemIndex_ = static_cast<int>(animators_.size());
  animators_.push_back(&animator);
  ++count_;
}

void AnimationSystem::remove(Animator& animator) {
  if (animator.system_ != this) return;
  animators_[static_cast<std::size_t>(animator.systemIndex_)] = nullptr;
  animator.system_ = nullptr;
  animator.systemIndex_ = -1;
  --count_;
  holes_ = true;
  if (!stepping_) compact();
}

void AnimationSystem::compact() {
  if (!holes_) return;
  holes_ = false;
  std::size_t kept = 0;
  for (Animator* a : animators_) {
    if (a == nullptr) continue;
    // The stored index must follow the move, since remove() clears the slot it names.
    a->systemIndex_ = static_cast<int>(kept);
    animators_[kept++] = a;
  }
  animators_.resize(kept);
}

void AnimationSystem::animate() {
  const float dt = world_.time().deltaTime();
  stepping_ = true;
  // Animators added during the walk wait for the next frame.
  for (std::size_t i = 0, n = animators_.size(); i < n; ++i) {
    if (Animator* a = animators_[i]) a->animate(dt);
  }
  stepping_ = false;
  compact();
}

}  // namespace engine
