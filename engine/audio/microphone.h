// Sound input: lists recording devices and records one of them into a looping clip that
// components read while it fills. Devices come from a capture back end: SDL capture devices
// when the world's platform has SDL audio (none otherwise), or, once asked for, the single
// file microphone that replays a WAV file in step with game time (headless runs, tests).
//
// Recording advances in the input step of the frame, so positions are current in `update`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class AudioClip;
class CaptureBackend;
class FileCapture;

class Microphone : public System {
 public:
  explicit Microphone(World& world);
  ~Microphone() override;
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // Device names; an empty name in the calls below means the first of them.
  const std::vector<std::string>& devices();

  // Records mono samples at `frequency` into a new clip of lengthSec × frequency samples;
  // restarts a recording already running on that device. Without `loop` recording ends once
  // the clip is full. Null, with an error logged, for an unknown device or bad sizes.
  AudioClip* start(const std::string& deviceName, bool loop, int lengthSec, int frequency);
  void end(const std::string& deviceName);
  bool isRecording(const std::string& deviceName) const;
  // The next sample the recording writes, 0..length−1, wrapping; 0 when not recording.
  int getPosition(const std::string& deviceName) const;

  // From now on the only device is "File microphone (<file name>)", which records the file
  // converted to mono at the asked rate, then silence. Ends running recordings. False, with the
  // error logged and in `error`, when the file cannot be read; starting the device then fails.
  bool useFileMicrophone(const std::string& wavPath, std::string* error = nullptr);
  bool usesFileMicrophone() const { return file_ != nullptr; }

  // Before other input systems, which may read the recording.
  int order() const override { return -100; }
  void sampleInput() override;

 private:
  struct Recording;

  const std::string* resolve(const std::string& deviceName) const;
  const Recording* find(const std::string& deviceName) const;
  void refreshDevices();
  static void record(Recording& r, float dt);

  World& world_;
  std::vector<std::string> devices_;
  std::unique_ptr<CaptureBackend> backend_;  // null until devices are first listed
  FileCapture* file_ = nullptr;              // the back end, when it is the file microphone
  std::vector<std::unique_ptr<Recording>> recordings_;
};

}  // namespace engine
