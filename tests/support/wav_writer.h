// RIFF/WAVE files of integer PCM written on the fly, for tests that feed sound from a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace test_support {

// 8-bit (unsigned) or 16-bit PCM from interleaved samples in −1..1.
void writeWav(const std::filesystem::path& path, int channels, int rate, int bits,
              std::span<const float> interleaved);
// 16-bit mono PCM, the samples as they are.
void writeWav(const std::filesystem::path& path, std::span<const std::int16_t> samples,
              int rate = 16000);
// What a sample in −1..1 reads back as once stored with `bits` bits.
float quantized(float value, int bits);

}  // namespace test_support
