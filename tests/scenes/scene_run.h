// A scene of the build list run headless with its default user, as the player runs it without
// --frames or --seconds (until the scene ends its run or its natural length has passed), with
// what it printed on the run's timeline read back line by line.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace scenes_test {

struct ArcLine {
  double time;  // as printed, to the hundredth of a second
  std::string text;
};

class SceneRun {
 public:
  // `trace`: a per-frame CSV to write, or empty; `seconds`: stop earlier than the scene would.
  explicit SceneRun(const std::string& scene, const std::string& trace = {}, double seconds = 1e9);

  engine::World& world() { return *world_; }
  const std::vector<ArcLine>& lines() const { return lines_; }
  // The first line starting with `prefix`; fails the test when there is none.
  const ArcLine& at(std::string_view prefix) const;
  const ArcLine* find(std::string_view prefix) const;
  std::vector<const ArcLine*> findAll(std::string_view prefix) const;
  // Whether the scene ended its own run, and the game time of the last frame.
  bool ended() const { return ended_; }
  double endTime() const { return endTime_; }
  long frames() const { return frames_; }

 private:
  std::unique_ptr<engine::World> world_;
  std::ostringstream out_;
  std::vector<ArcLine> lines_;
  bool ended_ = false;
  double endTime_ = 0;
  long frames_ = 0;
};

// One frame at the player's 72 frames per second, plus the printed times' rounding.
inline constexpr double kFrameSlack = 1.0 / 72 + 0.006;

}  // namespace scenes_test
