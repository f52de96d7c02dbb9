/*
 * Stores each reported line in memory and also prints it when the run has a timeline stream. The
 * trace stream is taken over in awake; without it, trace does nothing.
 */
#include "scenes/arc_reporter.h"

#include <cstdarg>
#include <cstdio>
#include <ostream>

#include "engine/core/world.h"
#include "scenes/run_report.h"

namespace scenes {

// Text beyond 511 characters is cut off; vsnprintf still ends the buffer with a zero.
std::string formatLine(const char* pattern, ...) {
  char buffer[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

// The pointer leads into `lines_`, so a later report can invalidate it when the vector grows. The
// same holds for findAll.
const ArcReporter::Line* ArcReporter::find(std::string_view prefix) const {
  for (const Line& l : lines_) {
    if (l.text.starts_with(prefix)) return &l;
  }
  return nullptr;
}

std::vector<const ArcReporter::Line*> ArcReporter::findAll(std::string_view prefix) const {
  std::vector<const Line*> out;
  for (const Line& l : lines_) {
    if (l.text.starts_with(prefix)) out.push_back(&l);
  }
  return out;
}

void ArcReporter::awake() {
  auto& run = world().service<RunReport>();
  // Captures a Ref instead of `this`, so a call after the reporter's destruction finds null and
  // does nothing.
  finished_ = run.finished.addListener([self = engine::Ref<ArcReporter>(this)] {
    if (ArcReporter* r = self.get()) r->reportFinal();
  });
  trace_ = run.trace;
  if (trace_) {
    const std::string header = traceHeader();
    if (header.empty()) {
      // Dropping the stream here turns every later trace call into a no-op.
      trace_.reset();
    } else {
      *trace_ << header << "\n";
    }
  }
}

void ArcReporter::onDestroy() {
  if (RunReport* run = world().findService<RunReport>()) run->finished.removeListener(finished_);
  if (trace_) trace_->flush();
}

void ArcReporter::report(std::string text) {
  const double now = world().time().timeAsDouble();
  if (std::ostream* out = world().service<RunReport>().out) {
    *out << formatLine("%8.2f s", now) << "  " << text << "\n";
  }
  // Moved last, because the print above still needs the text.
  lines_.push_back({now, std::move(text)});
}

void ArcReporter::trace() {
  if (!trace_) return;
  *trace_ << formatLine("%.4f", world().time().timeAsDouble());
  writeTraceRow(*trace_);
  *trace_ << "\n";
}

void ArcReporter::endRun() {
  world().service<RunReport>().endRun();
  if (trace_) trace_->flush();
}

}  // namespace scenes
