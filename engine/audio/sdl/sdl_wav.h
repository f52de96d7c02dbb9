// WAV decoding and sample conversion through SDL, for clips and the file microphone. The
// header is SDL-free so the rest of the audio layer can use it.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace engine::sdl {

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

}  // namespace engine::sdl
