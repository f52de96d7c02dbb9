// WAV files as float samples, and the conversion the file microphone needs (any layout to mono
// at another rate). The audio layer's own interface; the SDL back end implements it.
#pragma once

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

// Mixes interleaved samples down to mono and resamples them; the result lasts as long as the
// input (rounded to whole samples).
bool convertToMono(std::span<const float> interleaved, int channels, int fromRate, int toRate,
                   std::vector<float>& out, std::string& error);

}  // namespace engine
