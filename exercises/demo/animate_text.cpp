/*
 * Wraps scaled time into a sawtooth from 0 to twice the range, then folds it about the middle. The
 * 0.2 set in start lasts until the first update.
 */
#include "exercises/demo/animate_text.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"

void AnimateText::start() {
  if (!myTextMeshPro) myTextMeshPro = getComponent<engine::UiText>();
  SetOutlineThickness(0.2f);
}

void AnimateText::update() {
  const float period = 2 * range;
  // A range of 0 leaves nothing to wrap into.
  const float r = period > 0 ? engine::mathf::repeat(world().time().time() * speed, period) : 0.0f;
  // With range 0.05, r = 0.02 and r = 0.08 both give a width of 0.02.
  SetOutlineThickness(range - std::fabs(r - range));
}

void AnimateText::SetOutlineThickness(float thickness) {
  if (engine::UiText* text = myTextMeshPro.get()) text->setOutlineWidth(thickness);
}
