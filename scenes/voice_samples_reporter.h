// Watches the speech samples and reports what a person would follow: the microphones the dropdown
// lists, each phrase the voice component delivers and the direction the controller then turns
// in, and how far it had turned when it stops. It starts the voice component listening once the
// component has set its recognizer up (the samples leave that to the scene). The run ends a second
// after a stop that follows a turn. Trace columns: time, direction, the cube's Euler angles.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "scenes/arc_reporter.h"

namespace engine {
class Dropdown;
}
namespace voice {
class Controller;
class Parlomir;
}  // namespace voice

namespace scenes {

class VoiceSamplesReporter : public ArcReporter {
 public:
  engine::Ref<voice::Controller> controller;
  engine::Ref<voice::Parlomir> voice;
  engine::Ref<engine::Dropdown> microphones;

  // Bound after the controller's own listener, so the direction is already chosen.
  void heard(const std::string& phrase);

  const std::vector<std::string>& phrases() const { return phrases_; }

 protected:
  void start() override;
  void lateUpdate() override;
  std::string traceHeader() const override;

 private:
  std::vector<std::string> phrases_;
  engine::Quaternion turnStart_;
  bool turning_ = false;
  double stoppedAt_ = -1;
  bool listening_ = false;
};

}  // namespace scenes
