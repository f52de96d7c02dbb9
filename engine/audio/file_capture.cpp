#include "engine/audio/file_capture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine {

namespace {

class FileStream final : public CaptureDevice {
 public:
  FileStream(std::vector<float> samples, int frequency)
      : samples_(std::move(samples)), frequency_(frequency) {}

  std::int64_t advance(double dt) override {
    // Counted from the total game time so fractions carry and no sample is lost or doubled.
    elapsed_ += dt;
    return std::llround(elapsed_ * frequency_) - delivered_;
  }

  std::size_t read(std::span<float> out) override {
    // The file, then silence once it has run out.
    const std::int64_t left = std::ssize(samples_) - delivered_;
    const std::size_t copied =
        left > 0 ? std::min(out.size(), static_cast<std::size_t>(left)) : std::size_t{0};
    if (copied > 0) std::copy_n(samples_.begin() + delivered_, copied, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(copied), out.end(), 0.0f);
    delivered_ += static_cast<std::int64_t>(out.size());
    return out.size();
  }

 private:
  std::vector<float> samples_;  // mono at `frequency_`
  int frequency_;
  double elapsed_ = 0.0;        // game seconds since the device opened
  std::int64_t delivered_ = 0;  // samples handed out, silence included
};

}  // namespace

FileCapture::FileCapture(const std::string& wavPath)
    : deviceName_("File microphone (" + std::filesystem::path(wavPath).filename().string() + ")") {
  if (!decodeWav(wavPath, audio_, error_) && error_.empty()) {
    error_ = "Cannot load WAV file '" + wavPath + "'";
  }
}

std::unique_ptr<CaptureDevice> FileCapture::open(const std::string& deviceName, int frequency,
                                                 std::string& error) {
  if (deviceName != deviceName_) {
    error = "no recording device named '" + deviceName + "'";
    return nullptr;
  }
  if (!error_.empty()) {
    error = error_;
    return nullptr;
  }
  std::vector<float> mono;
  if (!convertToMono(audio_.samples, audio_.channels, audio_.frequency, frequency, mono, error)) {
    return nullptr;
  }
  return std::make_unique<FileStream>(std::move(mono), frequency);
}

}  // namespace engine
