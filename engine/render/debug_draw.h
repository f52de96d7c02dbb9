// Lines for looking into a running scene (bounds, rays, targets): each is drawn over the scene by
// every camera the pipeline renders itself, for a number of seconds of game time; a line without
// a duration shows in one frame's rendering. Per world; nothing is drawn into the portal views
// and other cameras rendered inside a camera's begin event.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/render_backend.h"

namespace engine {

class World;

class DebugDraw {
 public:
  explicit DebugDraw(World& world);

  // With depthTest the scene hides the line where it stands in front of it.
  void drawLine(Vector3 from, Vector3 to, Color color = Color::white(), float duration = 0.0f,
                bool depthTest = true);
  // From start to start + direction.
  void drawRay(Vector3 start, Vector3 direction, Color color = Color::white(),
               float duration = 0.0f, bool depthTest = true);
  void clear();

  // Lines that the next rendering draws.
  std::size_t lineCount() const { return lines_.size(); }
  std::span<const DebugLine> lines() const { return lines_; }

  // Called as the pipeline renders: drops the lines whose time has run out (those drawn at least
  // once), and returns the ones this frame draws.
  std::span<const DebugLine> linesForFrame();

 private:
  struct Life {
    double expires;  // game time
    bool drawn;
  };

  World& world_;
  std::vector<DebugLine> lines_;
  std::vector<Life> life_;  // parallel to lines_
};

}  // namespace engine
