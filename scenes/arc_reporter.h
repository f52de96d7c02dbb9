// What the scenes' reporters share to print their arcs: one line an event with the game time, to
// the run's timeline (RunReport::out, whatever the engine log's switch says) and kept in memory;
// the run's per-frame CSV trace when it has one; a closing line when the player finishes the run;
// and ending the run.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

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

  // The trace's header (column names, "time" first); written when the reporter wakes, unless
  // empty.
  virtual std::string traceHeader() const { return {}; }
  // Null unless the run writes a trace.
  std::ostream* traceStream() const { return trace_.get(); }
  // One row of values after the time, for trace().
  virtual void writeTraceRow(std::ostream& /*out*/) const {}
  // Writes this frame's row (the time, then writeTraceRow) when the run has a trace.
  void trace();

  // The closing line, when the player finishes the run.
  virtual void reportFinal() {}
  // The scene's arc is over: the player stops after this frame.
  void endRun();

 private:
  std::vector<Line> lines_;
  std::shared_ptr<std::ostream> trace_;
  engine::ListenerToken finished_{};
};

// printf into a string, for the reporters' lines and trace rows.
std::string formatLine(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace scenes
