// Tiny RIFF/WAVE reader for test audio: 16-bit PCM of any channel count, mixed to mono, and a
// linear resampler to bring other rates to the recognizer's 16 kHz.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace speech_audio {

struct PcmAudio {
  int sampleRate = 0;
  std::vector<int16_t> samples;  // mono
};

std::optional<PcmAudio> readWav(const std::filesystem::path& path);
std::vector<int16_t> resample(const std::vector<int16_t>& samples, int fromRate, int toRate);

}  // namespace speech_audio
