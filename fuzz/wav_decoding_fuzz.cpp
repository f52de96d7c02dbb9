// Fuzzes the WAV decoding of the audio layer (the file microphone's input) and the conversion the
// microphone applies to what it accepts. Besides crashes and undefined behaviour it checks that
// accepted audio has channels, a rate and whole frames of samples within -1..1, and that the
// mono 16 kHz conversion keeps the duration and stays within -1..1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/wav_decoding.h"

namespace {

void check(bool ok, const char* what, const std::string& detail = "") {
  if (ok) return;
  std::fprintf(stderr, "wav_decoding_fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

bool withinFullScale(const std::vector<float>& samples) {
  for (float s : samples) {
    if (!(s >= -1.0f && s <= 1.0f)) return false;  // NaN too
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::DecodedAudio audio;
  std::string error;
  if (!engine::decodeWavBytes({data, size}, "fuzz.wav", audio, error)) {
    check(!error.empty(), "refused without a reason");
    return 0;
  }
  check(audio.channels > 0 && audio.frequency > 0, "accepted without channels or a rate");
  check(!audio.samples.empty(), "accepted without samples");
  check(audio.samples.size() % static_cast<std::size_t>(audio.channels) == 0,
        "samples that are not whole frames");
  check(withinFullScale(audio.samples), "a sample beyond full scale");

  // The microphone's conversion; rates far from 16 kHz stretch it, so long files are left out.
  const std::size_t frames = audio.samples.size() / static_cast<std::size_t>(audio.channels);
  const double seconds = static_cast<double>(frames) / audio.frequency;
  if (seconds > 30) return 0;
  std::vector<float> mono;
  if (!engine::convertToMono(audio.samples, audio.channels, audio.frequency, 16000, mono, error)) {
    return 0;  // refused with a reason: fine
  }
  check(withinFullScale(mono), "a converted sample beyond full scale");
  const double expected = seconds * 16000;
  check(std::fabs(static_cast<double>(mono.size()) - expected) <= 16 + expected * 0.01,
        "the conversion changed the duration",
        std::to_string(mono.size()) + " samples for " + std::to_string(seconds) + " s");
  return 0;
}
