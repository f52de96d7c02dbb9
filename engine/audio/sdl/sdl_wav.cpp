// The audio layer's WAV decoding over SDL's loader and sample converter.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/audio/sdl/sdl_subsystem.h"
#include "engine/audio/wav_decoding.h"

namespace engine {

namespace {

struct WavBuffer {
  Uint8* data = nullptr;
  ~WavBuffer() {
    if (data) SDL_FreeWAV(data);
  }
};

// One SDL conversion of the whole frames of `input` into float samples in `out`.
bool convert(SDL_AudioFormat fromFormat, int fromChannels, int fromRate, int toChannels, int toRate,
             const Uint8* input, std::size_t inputBytes, std::vector<float>& out,
             std::string& error) {
  SDL_AudioCVT cvt;
  SDL_ClearError();
  if (SDL_BuildAudioCVT(&cvt, fromFormat, static_cast<Uint8>(fromChannels), fromRate, AUDIO_F32SYS,
                        static_cast<Uint8>(toChannels), toRate) < 0) {
    error = "unsupported sample format (" + sdl::lastError() + ")";
    return false;
  }
  const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(fromFormat) / 8) *
                                 static_cast<std::size_t>(fromChannels);
  const std::size_t len = inputBytes - inputBytes % frameBytes;
  if (len == 0) {
    out.clear();
    return true;
  }
  if (len > static_cast<std::size_t>(INT32_MAX / std::max(cvt.len_mult, 1))) {
    error = "too long to convert";
    return false;
  }
  // SDL converts in place and may need len * len_mult bytes on the way.
  const std::size_t workBytes = len * static_cast<std::size_t>(std::max(cvt.len_mult, 1));
  out.assign((workBytes + sizeof(float) - 1) / sizeof(float), 0.0f);
  std::memcpy(out.data(), input, len);
  cvt.buf = reinterpret_cast<Uint8*>(out.data());
  cvt.len = static_cast<int>(len);
  if (cvt.needed) {
    if (SDL_ConvertAudio(&cvt) < 0) {
      error = "sample conversion failed (" + sdl::lastError() + ")";
      return false;
    }
  } else {
    cvt.len_cvt = cvt.len;
  }
  out.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(float));
  return true;
}

}  // namespace

bool decodeWav(const std::string& path, DecodedAudio& out, std::string& error) {
  const std::string prefix = "Cannot load WAV file '" + path + "': ";
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    error = prefix + "the file does not exist";
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = prefix + "it is a directory";
    return false;
  }
  SDL_ClearError();
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    error = prefix + "the file cannot be opened (" + sdl::lastError() + ")";
    return false;
  }
  SDL_AudioSpec spec;
  WavBuffer wav;
  Uint32 bytes = 0;
  // Frees the stream whether or not decoding succeeds.
  if (!SDL_LoadWAV_RW(file, 1, &spec, &wav.data, &bytes)) {
    error = prefix + "not a valid WAV file (" + sdl::lastError() + ")";
    return false;
  }
  if (spec.channels == 0 || spec.freq <= 0) {
    error = prefix + "the header gives no channels or sample rate";
    return false;
  }
  std::string why;
  if (!convert(spec.format, spec.channels, spec.freq, spec.channels, spec.freq, wav.data, bytes,
               out.samples, why)) {
    error = prefix + why;
    return false;
  }
  if (out.samples.empty()) {
    error = prefix + "the file contains no samples";
    return false;
  }
  out.channels = spec.channels;
  out.frequency = spec.freq;
  return true;
}

bool convertToMono(std::span<const float> interleaved, int channels, int fromRate, int toRate,
                   std::vector<float>& out, std::string& error) {
  return convert(AUDIO_F32SYS, channels, fromRate, 1, toRate,
                 reinterpret_cast<const Uint8*>(interleaved.data()),
                 interleaved.size() * sizeof(float), out, error);
}

}  // namespace engine
