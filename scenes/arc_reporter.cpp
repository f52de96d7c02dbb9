#include "scenes/arc_reporter.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <ostream>

#include "engine/core/world.h"
#include "scenes/run_report.h"

namespace scenes {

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

std::string ArcReporter::format(const char* pattern, ...) {
  char buffer[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

void ArcReporter::awake() {
  auto& run = world().service<RunReport>();
  auto subscription = run.finished.addListener([self = engine::Ref<ArcReporter>(this)] {
    if (ArcReporter* r = self.get()) r->reportFinal();
  });
  stopListening_ = [&run, subscription] { run.finished.removeListener(subscription); };
  if (!run.tracePath.empty()) {
    trace_ = std::make_shared<std::ofstream>(run.tracePath);
    if (!*trace_) {
      world().logger().error("Cannot write the trace file " + run.tracePath);
      trace_.reset();
    } else {
      *trace_ << traceHeader() << "\n";
    }
  }
}

void ArcReporter::onDestroy() {
  if (stopListening_) stopListening_();
  if (trace_) trace_->flush();
}

void ArcReporter::report(std::string text) {
  const double now = world().time().timeAsDouble();
  if (std::ostream* out = world().service<RunReport>().out) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.2f s", now);
    *out << stamp << "  " << text << "\n";
  }
  lines_.push_back({now, std::move(text)});
}

void ArcReporter::trace() {
  if (!trace_) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.4f", world().time().timeAsDouble());
  *trace_ << time;
  writeTraceRow(*trace_);
  *trace_ << "\n";
}

}  // namespace scenes
