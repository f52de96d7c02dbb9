// What the exercise scenes share to print their arcs: one line an event with the game time, to
// the run's timeline (RunReport::out) and kept in memory; a per-frame CSV trace of the scene's
// values when the run asks for one; and a closing line when the player finishes the run.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace scenes {

class ArcReporter : public engine::Component {
 public:
  struct Line {
    double time;  // game time, seconds
    std::string text;
  };

  const std::vector<Line>& lines() const { return lines_; }
  // The first line starting with `prefix`, or null.
  const Line* find(std::string_view prefix) const;
  // Every line starting with `prefix`.
  std::vector<const Line*> findAll(std::string_view prefix) const;

 protected:
  // Subclasses that override these call the base versions.
  void awake() override;
  void onDestroy() override;

  void report(std::string text);
  // printf-style text for report().
  static std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

  // The trace's header (column names, "time" first) and one row of values after the time.
  virtual std::string traceHeader() const = 0;
  virtual void writeTraceRow(std::ostream& out) const = 0;
  // Writes this frame's row when the run asked for a trace; call once a frame.
  void trace();
  // The closing line, when the player finishes the run.
  virtual void reportFinal() {}

 private:
  std::vector<Line> lines_;
  std::shared_ptr<std::ofstream> trace_;
  std::function<void()> stopListening_;
};

}  // namespace scenes
