// What the player asks of a scene's reports: where its timeline goes and whether it writes a
// per-frame trace; and what a scene tells the player: when its run has reached its natural end.
// Set before the scene is built; the player raises `finished` after the last frame. Every scene
// of the build list writes a trace when it is given one.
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
  // Opens `path` as the trace (truncating it); false, with the reason, when it cannot be written.
  bool openTrace(const std::string& path, std::string& error);
  // Later scenes of the run write no trace (the one being written stays the first scene's).
  void closeTrace() {
    trace.reset();
    tracePath.clear();
  }
  engine::Event<> finished;  // raised by the player after the last frame

  // A headless run without --frames or --seconds stops after the frame in which the scene ends
  // it, or once `naturalSeconds` of game time have passed, whichever comes first.
  void endRun() { ended_ = true; }
  bool runEnded() const { return ended_; }
  double naturalSeconds = 10.0;

  // Loading another scene starts its run afresh.
  void restart() {
    ended_ = false;
    naturalSeconds = 10.0;
  }

 private:
  bool ended_ = false;
};

}  // namespace scenes
