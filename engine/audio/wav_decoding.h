// WAV files as float samples, and the conversion the file microphone needs (any layout to mono
// at another rate). The audio layer's own interface; the SDL back end implements it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct DecodedAudio {
  int channels = 0;
  int frequency = 0;
  std::vector<float> samples;  // interleaved, −1..1
};

// The file at its own rate and channel count. False with `error` naming the file and the
// fault (missing, unreadable, not a WAV file, unsupported encoding, no samples).
bool decodeWav(const std::string& path, DecodedAudio& out, std::string& error);
// The same from the bytes of a WAV file in memory; errors name it `name`.
bool decodeWavBytes(std::span<const std::uint8_t> bytes, const std::string& name, DecodedAudio& out,
                    std::string& error);

// Where the samples of a plain WAV file (integer PCM of 8, 16 or 32 bits, or 32-bit float; one or
// two channels; the plain or the extensible format header; one data chunk inside the file) lie, so
// that they can be read piece by piece.
struct WavLayout {
  int channels = 0;
  int frequency = 0;
  int bits = 0;
  bool isFloat = false;
  std::uint64_t dataOffset = 0;  // of the first sample, from the start of the file
  std::uint64_t frames = 0;      // whole frames in the data chunk
  int frameBytes() const { return channels * bits / 8; }
};
// False for any other file, and for one it cannot read: decodeWav then reads it whole.
bool probeWavLayout(const std::string& path, WavLayout& out);
// Whole frames of a file of that layout as interleaved float samples, as decodeWav gives them.
bool decodeWavFrames(const WavLayout& layout, std::span<const std::uint8_t> bytes,
                     std::vector<float>& out, std::string& error);

// Mixes interleaved samples down to mono and resamples them; the result lasts as long as the
// input (rounded to whole samples).
bool convertToMono(std::span<const float> interleaved, int channels, int fromRate, int toRate,
                   std::vector<float>& out, std::string& error);

}  // namespace engine
