/*
 * Stores a line's points, checks each single-point access against the current count, and reports
 * the box around the points to the renderer base class.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <string>

#include "engine/core/world.h"

namespace engine {

bool LineRenderer::checkIndex(int index) const {
  if (index >= 0 && index < positionCount()) return true;
  world().logger().error("LineRenderer position index " + std::to_string(index) +
                         " is out of range (count " + std::to_string(positionCount()) + ")");
  return false;
}

void LineRenderer::setPositionCount(int count) {
  // A negative count empties the list; shrinking drops points from the end.
  positions_.resize(static_cast<std::size_t>(std::max(count, 0)), Vector3::zero());
}

void LineRenderer::setPosition(int index, Vector3 position) {
  if (checkIndex(index)) positions_[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::getPosition(int index) const {
  return checkIndex(index) ? positions_[static_cast<std::size_t>(index)] : Vector3::zero();
}

void LineRenderer::setPositions(const std::vector<Vector3>& positions) { positions_ = positions; }

bool LineRenderer::drawableBounds(Bounds& out, bool& worldSpace) const {
  if (positions_.empty()) return false;
  // Starting from a real point keeps the origin out of the box: points at x 2 and 5 give 2 to 5,
  // not 0 to 5.
  Vector3 lo = positions_.front(), hi = positions_.front();
  for (const Vector3& p : positions_) {
    lo = Vector3::min(lo, p);
    hi = Vector3::max(hi, p);
  }
  out.setMinMax(lo, hi);
  // The wider end covers the widths in between.
  out.expand(std::max(startWidth_, endWidth_));
  worldSpace = useWorldSpace_;
  return true;
}

}  // namespace engine
