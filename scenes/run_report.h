// What the player asks of a scene's reports: where its timeline goes and whether it writes a
// per-frame trace. Set before the scene is built; the player raises `finished` after the last
// frame.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/core/event.h"

namespace engine {
class World;
}

namespace scenes {

struct RunReport {
  explicit RunReport(engine::World& /*world*/) {}
  std::ostream* out = nullptr;  // the timeline; none = keep it only in memory
  std::string tracePath;        // the per-frame CSV; empty = none
  engine::Event<> finished;     // raised by the player after the last frame
};

}  // namespace scenes
