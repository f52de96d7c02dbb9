// The audio front end ahead of the decoder, over the speexdsp preprocessor: automatic gain on
// every 10 ms frame of 16 kHz PCM, noise suppression once there is noise to suppress, and the
// decision whether the frame carries voice, taken against the preprocessor's running estimate
// of the noise spectrum so that it holds in steady noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace native {

class FrontEnd {
 public:
  static constexpr size_t kFrameSamples = 160;

  FrontEnd();
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // The application's voice-activity threshold, 1 to 5 (clamped): a frame carries voice when
  // its power over 200..5000 Hz, smoothed over 50 ms, stands threshold × 0.75 dB above the
  // noise estimate there; the default 4.0 asks for 3 dB.
  void setVadThreshold(double threshold);
  double thresholdDb() const;
  static constexpr double kMinThreshold = 1.0;
  static constexpr double kMaxThreshold = 5.0;
  static constexpr double kDbPerUnit = 0.75;
  // Forgets the noise and level it has learned.
  void reset();

  // Cleans the frame in place; true when it carries voice.
  bool process(int16_t* frame);
  // How far the voiced frames of the last few seconds stood above the noise estimate (dB, over
  // the voice band, before suppression); null until a word's worth of voice has been heard.
  std::optional<double> voicedSignalToNoiseDb() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
  double threshold_ = 4.0;
};

}  // namespace native
