/*
 * Turns recognized phrases and the controller's state into report lines and a per-frame trace.
 * start() lists the microphones, the first lateUpdate() starts the listening, and heard() follows
 * a turn from its first command to the stop. A stop that ends a turn stamps the time, and
 * lateUpdate() watches that stamp to end the run.
 */
#include "scenes/voice_samples_reporter.h"

#include <ostream>

#include "engine/core/world.h"
#include "engine/ui/dropdown.h"
#include "voice/parlomir.h"
#include "voice/samples/controller.h"

namespace scenes {

void VoiceSamplesReporter::start() {
  // The dropdown was filled in its own first frame, which came before this one.
  std::string names;
  if (const engine::Dropdown* d = microphones.get()) {
    for (const auto& option : d->options()) names += (names.empty() ? "" : ", ") + option.text;
  }
  report("microphones in the dropdown: " + (names.empty() ? std::string("none") : names));
}

void VoiceSamplesReporter::heard(const std::string& phrase) {
  const voice::Controller* c = controller.get();
  // Without a controller the phrase is not recorded either, so phrases() stays unchanged.
  if (c == nullptr) return;
  phrases_.push_back(phrase);
  const voice::Controller::Around direction = c->direction();
  std::string text = "heard '" + phrase + "': ";
  const engine::Quaternion now = c->transform().localRotation();
  if (direction == voice::Controller::Around::stop) {
    text += "stop";
    if (turning_) {
      text += formatLine(" after turning %.1f degrees",
                         static_cast<double>(engine::Quaternion::angle(turnStart_, now)));
      stoppedAt_ = world().time().timeAsDouble();
    }
    turning_ = false;
  } else {
    text += std::string("turning ") + voice::toString(direction);
    // Kept across changes of direction: "rotate up", then "rotate down", then "stop" reports the
    // angle from the orientation at "rotate up".
    if (!turning_) turnStart_ = now;
    turning_ = true;
  }
  report(std::move(text));
}

void VoiceSamplesReporter::lateUpdate() {
  // The voice component set its recognizer up in its first per-frame call, just before.
  if (!listening_) {
    // Set even when there is no voice component, so the start is tried once.
    listening_ = true;
    if (voice::Parlomir* v = voice.get()) {
      v->onStartListening();
      report("listening for the commands");
    }
  }
  const voice::Controller* c = controller.get();
  if (c == nullptr) return;
  if (std::ostream* out = traceStream()) {
    const engine::Vector3 e = c->transform().localEulerAngles();
    *out << formatLine("%.4f,%s,%.3f,%.3f,%.3f\n", world().time().timeAsDouble(),
                       voice::toString(c->direction()), static_cast<double>(e.x),
                       static_cast<double>(e.y), static_cast<double>(e.z));
  }
  // -1 marks that no turn has been stopped yet. A stop at 4.0 s ends the run in the first late
  // update at 5.0 s or after; a stop without a turn leaves the stamp alone.
  if (stoppedAt_ >= 0 && world().time().timeAsDouble() - stoppedAt_ >= 1.0) endRun();
}

std::string VoiceSamplesReporter::traceHeader() const {
  return "time,direction,euler_x,euler_y,euler_z";
}

}  // namespace scenes
