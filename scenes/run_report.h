// What the player asks of a scene's reports: where its timeline goes and whether it writes a
// per-frame trace. Set before the scene is built; the player raises `finished` after the last
// frame. Every scene of the build list writes a trace when it is given one.
#pragma once

#include <iosfwd>
#include <memory>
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
  // That file, opened by the player before the scene is built, so that a path that cannot be
  // written fails the run whatever the scene does with the engine log. Shared: the scene's
  // reporters may outlive the player.
  std::shared_ptr<std::ostream> trace;
  engine::Event<> finished;  // raised by the player after the last frame
};

}  // namespace scenes
