// The SDL capture back end: the machine's recording devices, each delivering mono float samples
// at the asked rate as SDL captures them. The header is SDL-free.
#pragma once

#include <memory>

#include "engine/audio/capture_device.h"

namespace engine::sdl {

class AudioSubsystem;

class Capture final : public CaptureBackend {
 public:
  Capture();
  ~Capture() override;
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // None when SDL audio is unavailable.
  std::vector<std::string> deviceNames() override;
  std::unique_ptr<CaptureDevice> open(const std::string& deviceName, int frequency,
                                      std::string& error) override;

 private:
  std::unique_ptr<AudioSubsystem> subsystem_;  // up while devices are listed
};

}  // namespace engine::sdl
