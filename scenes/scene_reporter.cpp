/*
 * Gives reporters their common services. A report is stamped with game time, written to the run's
 * output if there is one, and kept in memory for find and findAll. The trace is opened in awake
 * and flushed on destruction.
 */
#include "scenes/scene_reporter.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <ostream>

#include "engine/core/world.h"
#include "scenes/run_report.h"

namespace scenes {

std::string formatLine(const char* pattern, ...) {
  // Longer results are cut to 511 characters.
  char buffer[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

const SceneReporter::Line* SceneReporter::find(const std::string& prefix) const {
  for (const Line& line : lines_) {
    // Searching backwards from position 0 can match only at the start; an empty prefix matches any
    // line.
    if (line.text.rfind(prefix, 0) == 0) return &line;
  }
  return nullptr;
}

std::vector<const SceneReporter::Line*> SceneReporter::findAll(const std::string& prefix) const {
  std::vector<const Line*> out;
  for (const Line& line : lines_) {
    // These point into lines_, so the next report() may invalidate them.
    if (line.text.rfind(prefix, 0) == 0) out.push_back(&line);
  }
  return out;
}

void SceneReporter::awake() {
  const std::string& path = world().service<RunReport>().tracePath;
  const std::string header = traceHeader();
  if (path.empty() || header.empty()) return;
  trace_ = std::make_shared<std::ofstream>(path);
  if (!*trace_) {
    world().logger().error("Cannot write the trace file " + path);
    trace_.reset();
    return;
  }
  *trace_ << header << "\n";
}

void SceneReporter::onDestroy() {
  if (trace_) trace_->flush();
}

void SceneReporter::report(std::string text) {
  const double now = world().time().timeAsDouble();
  if (std::ostream* out = world().service<RunReport>().out) {
    *out << formatLine("%8.2f s", now) << "  " << text << "\n";
  }
  // Moved last, because the output above still needs the text.
  lines_.push_back({now, std::move(text)});
}

std::ostream* SceneReporter::trace() const { return trace_.get(); }

void SceneReporter::endRun() { world().service<RunReport>().endRun(); }

}  // namespace scenes
