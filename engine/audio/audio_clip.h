// A block of sampled sound: interleaved float samples in −1..1 at a fixed rate. Sources play
// clips and the microphone records into them, so reads and writes wrap around the end the way
// a looping recording buffer does.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class World;

class AudioClip : public Object {
 public:
  // Zero-filled; non-positive sizes are raised to 1 (`create` reports them).
  AudioClip(std::string name, int lengthSamples, int channels, int frequency);
  // Takes interleaved samples; a trailing partial frame is dropped.
  AudioClip(std::string name, int channels, int frequency, std::vector<float> interleaved);

  static AudioClip& create(World& world, std::string name, int lengthSamples, int channels,
                           int frequency);
  // Null with `error` naming the file and the fault when it is missing, unreadable or not a
  // WAV file. The clip is named after the file, without its extension.
  static AudioClip* loadWav(World& world, const std::string& path, std::string& error);

  int samples() const { return samples_; }  // per channel
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  float length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }

  // Interleaved frames from `offsetSamples` on, wrapping at the end (negative offsets count
  // back from the end). False, touching nothing, when the span is not whole frames.
  bool getData(std::span<float> out, int offsetSamples) const;
  bool setData(std::span<const float> in, int offsetSamples);

  // All samples, interleaved; the mixer reads them directly.
  std::span<const float> data() const { return data_; }

 private:
  std::size_t wrapOffset(int offsetSamples) const;

  int samples_;
  int channels_;
  int frequency_;
  std::vector<float> data_;
};

}  // namespace engine
