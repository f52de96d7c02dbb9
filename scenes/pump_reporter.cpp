/*
 * Watches a Shield from late update and turns changes in its state into report lines. The private
 * fields hold what was last reported, so an event is printed once when the live value differs and
 * not on every frame. The orb's spawn and placement are one-time latches; phase, pump count and
 * automatic mode are plain comparisons; the volume is sampled on a timer. Each frame also adds a
 * row to the trace when a trace stream exists, and the run ends after the simulated user's
 * timeline is over.
 */
#include "scenes/pump_reporter.h"

#include <cmath>
#include <ostream>

#include "engine/core/world.h"
#include "portal_experience/orb_controller.h"
#include "portal_experience/shield.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {

namespace {

const char* phaseName(Shield::shieldPhase p) {
  switch (p) {
    case Shield::shieldPhase::none:
      return "none (waiting for the raise)";
    case Shield::shieldPhase::top:
      return "top (hands above the head)";
    case Shield::shieldPhase::side:
      return "side (hands coming down)";
    case Shield::shieldPhase::bottom:
      return "bottom (one pump done)";
  }
  return "?";
}

}  // namespace

void PumpReporter::lateUpdate() {
  const Shield& s = *shield;
  const double now = world().time().timeAsDouble();

  // Latched for the whole run: a later orb gives no second line. The position printed here is
  // where the orb was spawned, before it has moved.
  if (!spawned_ && s.current) {
    spawned_ = true;
    const engine::Transform& orb = s.current->transform();
    report("orb spawned at " + orb.position().toString() +
           formatLine(", scale %.2f, placing itself under the head at ",
                      static_cast<double>(orb.localScale().x)) +
           s.Camera->position().toString());
  }
  // The orb moves itself under the head in its first frame.
  if (spawned_ && !placed_ && s.current && !s.current->parent) {
    // An orb without a parent counts as placed; while it still hangs under another transform this
    // waits for a later frame.
    placed_ = true;
    report("orb in place at " + s.current->transform().position().toString());
  }
  const int phase = static_cast<int>(s.phase);
  // phase_ starts at 0, so a shield that begins in the phase with value 0 gives no opening line.
  if (phase != phase_) {
    phase_ = phase;
    report(std::string("phase ") + phaseName(s.phase) +
           formatLine(": mean hand height %+.2f m, volume %.3f",
                      static_cast<double>(s.avarageHeight), static_cast<double>(s.volume)));
  }
  if (s.number != number_) {
    number_ = s.number;
    report(formatLine("pump %d complete: volume %.3f", s.number, static_cast<double>(s.volume)));
  }
  if (s.autoPumpIt != automatic_) {
    automatic_ = s.autoPumpIt;
    report(automatic_ ? "gaze on the target: automatic pumping on"
                      : "gaze off the target: automatic pumping off");
  }
  // The small tolerance keeps a frame that lands on the mark, give or take rounding, from slipping
  // to the next one.
  if (now + 1e-9 >= nextVolumeLine_) {
    nextVolumeLine_ = now + volumeEvery;
    // Half of the last printed digit: 0.1000 to 0.1004 stays quiet, 0.1000 to 0.1006 prints. The
    // timer has moved on either way.
    if (std::abs(s.volume - printedVolume_) >= 0.0005f) {
      printedVolume_ = s.volume;
      report(formatLine("volume %.3f", static_cast<double>(s.volume)));
    }
  }

  // Nine values in the order of traceHeader(); change both together. Without an orb the multiplier
  // is written as 0.
  if (std::ostream* out = traceStream()) {
    const orbController* orb = s.current.get();
    *out << formatLine(
        "%.4f,%d,%.4f,%d,%.4f,%.4f,%d,%d,%.4f\n", now, phase, static_cast<double>(s.volume),
        s.number, static_cast<double>(s.avarageHeight), static_cast<double>(s.previousHeight),
        s.coherent ? 1 : 0, s.autoPumpIt ? 1 : 0, orb ? static_cast<double>(orb->multiplier) : 0.0);
  }

  const auto& headset = world().service<xr::SimulatedHeadset>();
  if (headset.timelineTime() >= headset.timeline().duration() + 0.5) endRun();
}

std::string PumpReporter::traceHeader() const {
  return "time,phase,volume,pumps,mean_hand_height,previous_height,level,auto_pump,orb_multiplier";
}

}  // namespace scenes
