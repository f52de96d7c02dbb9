// What the reporters of the desktop demo, the hand pump and the voice samples share: lines
// stamped with the game time, written to the run's timeline (whatever the engine log's switch
// says) and kept in memory; a per-frame CSV trace when the run asks for one; and ending the run.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace scenes {

class SceneReporter : public engine::Component {
 public:
  struct Line {
    double time;  // game time, seconds
    std::string text;
  };

  const std::vector<Line>& lines() const { return lines_; }
  // The first line whose text starts with `prefix`, or null.
  const Line* find(const std::string& prefix) const;
  // Every line whose text starts with `prefix`.
  std::vector<const Line*> findAll(const std::string& prefix) const;

 protected:
  // Opens the trace when the run asks for one, headed by traceHeader().
  void awake() override;
  void onDestroy() override;

  void report(std::string text);
  // The CSV's first line (without the line feed); a scene without a trace returns nothing.
  virtual std::string traceHeader() const { return {}; }
  // Null unless the run writes a trace.
  std::ostream* trace() const;
  // The scene's arc is over: the player stops after this frame.
  void endRun();

 private:
  std::vector<Line> lines_;
  std::shared_ptr<std::ofstream> trace_;
};

// printf into a string, for the reporters' lines.
std::string formatLine(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace scenes
