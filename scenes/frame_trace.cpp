/*
 * Writes a CSV header at the start and one row of game time and frame count per late update, or
 * nothing without a trace stream.
 */
#include "scenes/frame_trace.h"

#include <cstdio>
#include <ostream>

#include "engine/core/world.h"
#include "scenes/run_report.h"

namespace scenes {

void FrameTrace::start() {
  trace_ = world().service<RunReport>().trace;
  if (trace_) *trace_ << "time,frame\n";
}

void FrameTrace::lateUpdate() {
  if (!trace_) return;
  char row[64];
  std::snprintf(row, sizeof row, "%.4f,%ld\n", world().time().timeAsDouble(), ++frames_);
  *trace_ << row;
}

}  // namespace scenes
