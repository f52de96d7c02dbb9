#include "scenes/chakra_reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "portal_experience/lvl.h"
#include "scenes/run_report.h"

namespace scenes {

namespace {
// The level cancels what it takes in its first five seconds.
constexpr double kGraceSeconds = 5;
// How long the recognizer may take to deliver a word after the sound has ended.
constexpr double kLastWordSeconds = 3;
}  // namespace

void ChakraReporter::start() {
  startedAt_ = world().time().timeAsDouble();
  trace_ = world().service<RunReport>().trace;
  if (trace_) *trace_ << "time,chakra,progress,filling,words_heard,words_accepted,chakras_filled\n";
  // A chant from a file: the run lasts as long as the file, and the recognizer's last word.
  const auto& mic = world().service<engine::Microphone>();
  if (mic.usesFileMicrophone()) {
    world().service<RunReport>().naturalSeconds =
        startedAt_ + mic.fileSeconds() + kLastWordSeconds + 10;
  }
}

void ChakraReporter::writeTraceRow(const lvl& l) {
  const int count = static_cast<int>(l.stack.size());
  char row[128];
  std::snprintf(row, sizeof row, "%.4f,%d,%.4f,%d,%zu,%zu,%d\n", world().time().timeAsDouble(),
                std::min(l.current, std::max(count - 1, 0)) + 1, static_cast<double>(l.currentLVL),
                l.pumpit ? 1 : 0, words_.size(), accepted_.size(), filled_);
  *trace_ << row;
}

void ChakraReporter::update() {
  // Past the end of a chant from a file, once the recognizer had time for its last word.
  const auto& mic = world().service<engine::Microphone>();
  if (!mic.usesFileMicrophone() || !mic.fileRunOut()) return;
  const double now = world().time().timeAsDouble();
  if (runOutAt_ < 0) runOutAt_ = now;
  if (now - runOutAt_ >= kLastWordSeconds) world().service<RunReport>().endRun();
}

void ChakraReporter::report(std::string text) {
  const double now = world().time().timeAsDouble();
  if (std::ostream* out = world().service<RunReport>().out) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.2f s", now);
    *out << stamp << "  " << text << "\n";
  }
  lines_.push_back({now, std::move(text)});
}

std::string ChakraReporter::progress(const lvl& l) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "chakra %d: %.0f%%", l.current + 1,
                std::round(l.currentLVL * 100));
  return buffer;
}

void ChakraReporter::heard(const std::string& word) {
  const lvl* l = level.get();
  if (!l) return;
  words_.push_back(word);
  const bool taken = l->pumpit && l->pumpitTime == 0 && !l->Word.empty();
  std::string text = "heard '" + word + "'";
  if (!taken) {
    text += ": ignored";
  } else if (world().time().timeAsDouble() - startedAt_ < kGraceSeconds) {
    text += ": accepted and cancelled (opening grace period)";
  } else {
    accepted_.push_back(word);
    text += ": filling chakra " + std::to_string(l->current + 1);
  }
  report(std::move(text));
}

void ChakraReporter::lateUpdate() {
  const lvl* l = level.get();
  if (!l) return;
  if (!complete_) {
    const int count = static_cast<int>(l->stack.size());
    while (current_ < l->current && current_ < count) {
      ++filled_;
      report("chakra " + std::to_string(++current_) + " full");
    }
    if (count > 0 && l->current >= count) {
      complete_ = true;
      report("level complete");
      world().service<RunReport>().endRun();
    } else {
      // A filling ends with its word cleared; a cancelled one leaves the word set.
      if (pumping_ && !l->pumpit && l->Word.empty()) report(progress(*l));
      pumping_ = l->pumpit;
    }
  }
  if (trace_) writeTraceRow(*l);
}

}  // namespace scenes
