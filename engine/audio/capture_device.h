// Where the microphone's sound comes from: a capture back end lists its recording devices and
// opens one, which then delivers mono float samples at the rate it was opened with. SDL capture
// devices and the WAV file microphone sit behind these.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  // Moves on by one frame of `dt` game seconds; the samples ready afterwards. A device that
  // fills in real time reports more than it may have and lets `read` say how many there were.
  virtual std::int64_t advance(double dt) = 0;
  // The next samples, up to out.size(); the count read, 0 when none are ready.
  virtual std::size_t read(std::span<float> out) = 0;
};

class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;
  virtual std::vector<std::string> deviceNames() = 0;
  // Null with `error` saying why when the device does not open.
  virtual std::unique_ptr<CaptureDevice> open(const std::string& deviceName, int frequency,
                                              std::string& error) = 0;
};

}  // namespace engine
