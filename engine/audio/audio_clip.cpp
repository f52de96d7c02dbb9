/*
 * Holds sound as one flat array of whole interleaved frames and treats it as a ring for reading
 * and writing. Both constructors guarantee at least one frame, one channel and a rate of 1, which
 * the modulo in wrapOffset and the division in length() depend on. getData and setData run the
 * same loop in opposite directions: find the wrapped start, copy up to the end of the array, carry
 * on from its beginning.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <filesystem>

#include "engine/audio/wav_decoding.h"
#include "engine/core/world.h"

namespace engine {

// data_ is sized from samples_ and channels_, so those must stay declared before it.
AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency)
    : samples_(std::max(lengthSamples, 1)),
      channels_(std::max(channels, 1)),
      frequency_(std::max(frequency, 1)),
      data_(static_cast<std::size_t>(samples_) * static_cast<std::size_t>(channels_), 0.0f) {
  setName(std::move(name));
}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> interleaved)
    : channels_(std::max(channels, 1)),
      frequency_(std::max(frequency, 1)),
      data_(std::move(interleaved)) {
  setName(std::move(name));
  const auto ch = static_cast<std::size_t>(channels_);
  // Seven floats in stereo become 3 frames, 6 floats; an empty vector becomes one silent frame.
  data_.resize(std::max<std::size_t>(data_.size() / ch, 1) * ch, 0.0f);
  samples_ = static_cast<int>(data_.size() / ch);
}

AudioClip& AudioClip::create(World& world, std::string name, int lengthSamples, int channels,
                             int frequency) {
  // Only reports: the caller still gets a usable clip, with the bad sizes raised to 1.
  if (lengthSamples <= 0 || channels <= 0 || frequency <= 0) {
    world.logger().error("AudioClip '" + name + "': length " + std::to_string(lengthSamples) +
                         ", channels " + std::to_string(channels) + " and frequency " +
                         std::to_string(frequency) + " must all be positive");
  }
  return world.createAsset<AudioClip>(std::move(name), lengthSamples, channels, frequency);
}

AudioClip* AudioClip::loadWav(World& world, const std::string& path, std::string& error) {
  DecodedAudio decoded;
  if (!decodeWav(path, decoded, error)) return nullptr;
  error.clear();
  return &world.createAsset<AudioClip>(std::filesystem::path(path).stem().string(),
                                       decoded.channels, decoded.frequency,
                                       std::move(decoded.samples));
}

// The remainder of a negative offset is negative, so one clip length is added: in a stereo clip of
// 100 frames, -30 becomes frame 70, index 140.
std::size_t AudioClip::wrapOffset(int offsetSamples) const {
  int wrapped = offsetSamples % samples_;
  if (wrapped < 0) wrapped += samples_;
  return static_cast<std::size_t>(wrapped) * static_cast<std::size_t>(channels_);
}

bool AudioClip::getData(std::span<float> out, int offsetSamples) const {
  if (out.size() % static_cast<std::size_t>(channels_) != 0) return false;
  std::size_t from = wrapOffset(offsetSamples);
  for (std::size_t done = 0; done < out.size();) {
    // Reading 25 frames from frame 90 of a 100-frame clip copies 10, then 15 from the start. A
    // span longer than the clip repeats it.
    const std::size_t n = std::min(out.size() - done, data_.size() - from);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(from), n,
                out.begin() + static_cast<std::ptrdiff_t>(done));
    done += n;
    from = 0;
  }
  return true;
}

// Input longer than the clip goes round again, and the later samples overwrite the earlier ones.
bool AudioClip::setData(std::span<const float> in, int offsetSamples) {
  if (in.size() % static_cast<std::size_t>(channels_) != 0) return false;
  std::size_t to = wrapOffset(offsetSamples);
  for (std::size_t done = 0; done < in.size();) {
    const std::size_t n = std::min(in.size() - done, data_.size() - to);
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(done), n,
                data_.begin() + static_cast<std::ptrdiff_t>(to));
    done += n;
    to = 0;
  }
  return true;
}

}  // namespace engine
