/*
 * Limits a group's fade before storing it, so 1.5 becomes 1.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

void CanvasGroup::setAlpha(float alpha) {
  alpha_ = std::isnan(alpha) ? 0.0f : mathf::clamp01(alpha);
}

}  // namespace engine
