// Watches the hand pump and reports what a person would follow: each phase change (with the mean
// hand height and the volume), the orb's spawn (where, how large), the volume every half second
// while it changes, each completed pump, and the automatic mode switching on and off under the
// gaze. The run ends half a second after the user's timeline. Trace columns: time, phase, volume,
// pumps, mean hand height, lowest height, hands level, automatic mode, orb multiplier.
#pragma once

#include "engine/core/object.h"
#include "scenes/arc_reporter.h"

class Shield;

namespace scenes {

class PumpReporter : public ArcReporter {
 public:
  engine::Ref<Shield> shield;
  double volumeEvery = 0.5;  // seconds between volume lines

 protected:
  void lateUpdate() override;
  std::string traceHeader() const override;

 private:
  int phase_ = 0;
  int number_ = 0;
  bool spawned_ = false;
  bool placed_ = false;
  bool automatic_ = false;
  float printedVolume_ = 0;
  double nextVolumeLine_ = 0;
};

}  // namespace scenes
