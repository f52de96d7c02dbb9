// Runs one scene of the build list for a number of frames or seconds, either paced by the wall
// clock or as fast as the machine allows at a fixed simulated frame rate.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/options.h"

namespace engine {
class World;
}

namespace app {

struct RunSummary {
  long frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
};

class Player {
 public:
  explicit Player(engine::World& world) : world_(world) {}

  // Picks the scene named in the options; false with a message when it is not in the build list.
  bool selectScene(const Options& options, std::string& error);
  // Opens the trace file of the options (false with a message when it cannot be written), builds
  // the scene, then points the simulated platform at the room, user and microphone files
  // of the options (so they override the scene's own defaults) before the first frame.
  bool start(const Options& options, std::ostream* timeline, std::string& error);
  // `afterFrame` (optional) runs after every frame; returning false ends the run.
  RunSummary run(const Options& options, const std::function<bool()>& afterFrame = {});
  // After the run: false with a message when the trace could not be written in full (a full
  // disk, say); true when there is no trace.
  bool finishTrace(std::string& error);

 private:
  bool applyPlatform(const Options& options, std::string& error);

  engine::World& world_;
  int scene_ = 0;
  std::shared_ptr<std::ostream> trace_;
  std::string tracePath_;
};

void printSummary(std::ostream& out, const std::string& scene, const RunSummary& summary);

}  // namespace app
