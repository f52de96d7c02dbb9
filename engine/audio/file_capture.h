// The file microphone: one recording device that replays a WAV file, converted to mono at the
// asked rate, in step with game time, then silence. Headless runs and tests speak through it.
#pragma once

#include <string>

#include "engine/audio/capture_device.h"
#include "engine/audio/wav_decoding.h"

namespace engine {

class FileCapture final : public CaptureBackend {
 public:
  // Reads the file's header at once: a plain PCM or float file is then read piece by piece while
  // it records, any other is decoded whole now. An unreadable file still gives its device;
  // `error()` says why, and opening the device fails with that.
  explicit FileCapture(const std::string& wavPath);

  // "File microphone (<file name>)".
  const std::string& deviceName() const { return deviceName_; }
  const std::string& error() const { return error_; }
  // How long the file plays; 0 when it cannot be read.
  double seconds() const;

  std::vector<std::string> deviceNames() override { return {deviceName_}; }
  std::unique_ptr<CaptureDevice> open(const std::string& deviceName, int frequency,
                                      std::string& error) override;

 private:
  std::string deviceName_;
  std::string error_;  // empty when the file can be recorded
  std::string path_;
  bool streamed_ = false;
  WavLayout layout_;    // when streamed
  DecodedAudio audio_;  // when not
};

}  // namespace engine
