/*
 * Turns the level's state into a timed log of words heard, chakras filled and the level's
 * completion. heard judges a word by how the level reacted to it, while lateUpdate watches the
 * level from frame to frame. Both do nothing without a level, and what they report is kept in
 * lines_ even when there is no output stream.
 */
#include "scenes/chakra_reporter.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/core/world.h"
#include "portal_experience/lvl.h"
#include "scenes/run_report.h"

namespace scenes {

namespace {
// The level cancels what it takes in its first five seconds.
constexpr double kGraceSeconds = 5;
}  // namespace

void ChakraReporter::start() { startedAt_ = world().time().timeAsDouble(); }

void ChakraReporter::report(std::string text) {
  const double now = world().time().timeAsDouble();
  if (std::ostream* out = world().service<RunReport>().out) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.2f s", now);
    *out << stamp << "  " << text << "\n";
  }
  lines_.push_back({now, std::move(text)});
}

// current counts from 0 and the text from 1: current 2 with currentLVL 0.456 gives 'chakra 3:
// 46%'.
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
  // A word just taken shows as pumping with its clock still at 0, so this must run after the level
  // has handled the word and before that clock advances.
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
  if (!l || complete_) return;
  const int count = static_cast<int>(l->stack.size());
  // Catches up one by one if several filled between two frames, and stops at the stack's size.
  while (current_ < l->current && current_ < count) {
    ++filled_;
    report("chakra " + std::to_string(++current_) + " full");
  }
  if (count > 0 && l->current >= count) {
    complete_ = true;
    report("level complete");
    return;
  }
  // A filling ends with its word cleared; a cancelled one leaves the word set.
  if (pumping_ && !l->pumpit && l->Word.empty()) report(progress(*l));
  pumping_ = l->pumpit;
}

}  // namespace scenes
