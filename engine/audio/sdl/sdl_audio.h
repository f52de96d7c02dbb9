// SDL sound devices: the playback device behind the mixer and the capture devices behind the
// microphone. The header is SDL-free; only sdl_audio.cpp includes SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine::sdl {

// False when the MINDFUL_AUDIO environment variable is "null": no SDL device is touched then.
bool audioDevicesAllowed();

// Holds SDL's audio subsystem up while alive; SDL counts the holders.
class AudioSubsystem {
 public:
  AudioSubsystem();
  ~AudioSubsystem();
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  std::string error_;
};

// The default playback device, fed from a queue; null with `error` when none opens.
std::unique_ptr<AudioOutput> openOutput(std::string& error);

// Names of the capture devices; needs a subsystem that is up.
std::vector<std::string> captureDeviceNames();

// One open capture device delivering mono float samples at the asked rate.
class CaptureDevice {
 public:
  static std::unique_ptr<CaptureDevice> open(const std::string& name, int frequency,
                                             std::string& error);
  ~CaptureDevice();
  CaptureDevice(const CaptureDevice&) = delete;
  CaptureDevice& operator=(const CaptureDevice&) = delete;

  // Samples captured since the last call, up to out.size(); the count read.
  std::size_t read(std::span<float> out);

 private:
  CaptureDevice(std::unique_ptr<AudioSubsystem> subsystem, std::uint32_t id);

  std::unique_ptr<AudioSubsystem> subsystem_;
  std::uint32_t id_;
};

}  // namespace engine::sdl
