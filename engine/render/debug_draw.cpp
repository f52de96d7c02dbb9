/*
 * Keeps debug lines and their lifetimes in two parallel vectors, so that linesForFrame() can hand
 * out the lines as one contiguous span.
 */
#include "engine/render/debug_draw.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

namespace {
// The tolerance of timed waits, so a line of d seconds ends with a wait of d seconds.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

DebugDraw::DebugDraw(World& world) : world_(world) {}

void DebugDraw::drawLine(Vector3 from, Vector3 to, Color color, float duration, bool depthTest) {
  lines_.push_back({from, to, color, depthTest});
  life_.push_back(
      {world_.time().timeAsDouble() + std::max(0.0, static_cast<double>(duration)), false});
}

void DebugDraw::drawRay(Vector3 start, Vector3 direction, Color color, float duration,
                        bool depthTest) {
  drawLine(start, start + direction, color, duration, depthTest);
}

void DebugDraw::clear() {
  lines_.clear();
  life_.clear();
}

std::span<const DebugLine> DebugDraw::linesForFrame() {
  const double now = world_.time().timeAsDouble();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // A line added at time 5 with no duration expires at 5, yet the first call keeps it because it
    // is not drawn; the second call drops it.
    if (life_[i].drawn && now >= life_[i].expires - kTimeTolerance) continue;
    // Survivors move forward in order; kept never passes i, so no unread entry is overwritten.
    lines_[kept] = lines_[i];
    life_[kept] = {life_[i].expires, true};
    ++kept;
  }
  lines_.resize(kept);
  life_.resize(kept);
  // The span points into lines_: adding or clearing lines invalidates it.
  return lines_;
}

}  // namespace engine
