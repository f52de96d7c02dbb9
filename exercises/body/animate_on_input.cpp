/*
 * Enables the listed actions together with the component, disables them with it, and copies their
 * values to the animator on each update. While no animator is set, update() returns early, so
 * entries added late are not enabled either.
 */
#include "exercises/body/animate_on_input.h"

#include "engine/core/world.h"

void AnimateOnInput::onEnable() {
  for (AnimationInput& input : animationInputs) input.action.enable(world());
}

void AnimateOnInput::onDisable() {
  for (AnimationInput& input : animationInputs) input.action.disable();
}

void AnimateOnInput::update() {
  engine::Animator* a = animator.get();
  if (a == nullptr) return;
  for (AnimationInput& input : animationInputs) {
    // Entries added since the component was enabled start reading now.
    if (!input.action.enabled()) input.action.enable(world());
    a->setFloat(input.animationPropertyName, input.action.readValueFloat());
  }
}
