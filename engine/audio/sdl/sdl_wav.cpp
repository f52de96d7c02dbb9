// The audio layer's WAV decoding over SDL's loader and sample converter.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/sdl/sdl_subsystem.h"
#include "engine/audio/wav_decoding.h"

namespace engine {

namespace {

// Frees SDL's sample buffer on every way out of decode; the pointer stays null until a load fills
// it.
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
  // `input` must not point into `out`: the vector is overwritten below before the input is copied
  // from.
  SDL_AudioCVT cvt;
  SDL_ClearError();
  if (SDL_BuildAudioCVT(&cvt, fromFormat, static_cast<Uint8>(fromChannels), fromRate, AUDIO_F32SYS,
                        static_cast<Uint8>(toChannels), toRate) < 0) {
    error = "unsupported sample format (" + sdl::lastError() + ")";
    return false;
  }
  // A partial frame at the end is cut off: 16-bit stereo has 4-byte frames, so 10 input bytes give
  // a `len` of 8. The channel count must not be zero, or the remainder divides by zero.
  const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(fromFormat) / 8) *
                                 static_cast<std::size_t>(fromChannels);
  const std::size_t len = inputBytes - inputBytes % frameBytes;
  // No whole frame counts as success with an empty result; callers that need samples check for
  // that themselves.
  if (len == 0) {
    out.clear();
    return true;
  }
  // SDL keeps lengths in an int, so the largest working size must fit as well. With a len_mult of
  // 2 the limit is 1073741823 bytes. The max keeps the divisor from being zero.
  if (len > static_cast<std::size_t>(INT32_MAX / std::max(cvt.len_mult, 1))) {
    error = "too long to convert";
    return false;
  }
  // SDL converts in place and may need len * len_mult bytes on the way.
  const std::size_t workBytes = len * static_cast<std::size_t>(std::max(cvt.len_mult, 1));
  // Rounded up to whole floats so the buffer is never short: 10 working bytes take 3 floats. Using
  // the output vector itself as the work buffer saves a second copy.
  out.assign((workBytes + sizeof(float) - 1) / sizeof(float), 0.0f);
  std::memcpy(out.data(), input, len);
  cvt.buf = reinterpret_cast<Uint8*>(out.data());
  cvt.len = static_cast<int>(len);
  // When the source is already in the target layout there is nothing to run, and len_cvt has to be
  // filled in by hand for the resize below.
  if (cvt.needed) {
    if (SDL_ConvertAudio(&cvt) < 0) {
      error = "sample conversion failed (" + sdl::lastError() + ")";
      return false;
    }
  } else {
    cvt.len_cvt = cvt.len;
  }
  out.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(float));
  // Float files may hold anything, NaN included, and resampling can overshoot: the samples are
  // promised within full scale.
  for (float& sample : out) sample = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
  return true;
}

// SDL allocates each chunk at the size its header claims before it reads it, so a file of a few
// hundred bytes could ask for 4 GiB. A copy whose chunk sizes claim no more than the file holds
// reads as SDL reads a truncated file, without that allocation.
std::vector<Uint8> withBoundedChunks(std::span<const std::uint8_t> bytes) {
  std::vector<Uint8> copy(bytes.begin(), bytes.end());
  // Lowers the little-endian size stored at `sizeAt` to the bytes that follow it, and returns the
  // result. The four size bytes must lie inside the copy, or the subtraction wraps around.
  auto bound = [&copy](std::size_t sizeAt) {
    const std::size_t available = copy.size() - (sizeAt + 4);
    Uint32 size = 0;
    for (int b = 3; b >= 0; --b) size = (size << 8) | copy[sizeAt + static_cast<std::size_t>(b)];
    // In a 100-byte file, a chunk whose size field at 40 claims 0xffffffff is cut to 100 − 44 =
    // 56.
    if (size > available) {
      size = static_cast<Uint32>(available);
      for (int b = 0; b < 4; ++b)
        copy[sizeAt + static_cast<std::size_t>(b)] = (size >> (8 * b)) & 0xff;
    }
    return static_cast<std::size_t>(size);
  };
  // Too short for the RIFF header; it is left as it is for SDL to reject.
  if (copy.size() < 12) return copy;
  bound(4);  // the RIFF chunk
  for (std::size_t at = 12; at + 8 <= copy.size();) {
    const std::size_t size = bound(at + 4);
    // A 5-byte chunk at 12 puts the next one at 12 + 8 + 5 + 1 = 26. A chunk that was cut reaches
    // the end of the copy, which ends the loop.
    at += 8 + size + (size & 1);  // chunks are padded to even lengths
  }
  return copy;
}

// Decodes the WAV file in `bytes`; errors start with `prefix`.
bool decode(std::span<const std::uint8_t> bytes, const std::string& prefix, DecodedAudio& out,
            std::string& error) {
  if (bytes.empty()) {
    error = prefix + "not a valid WAV file (the file is empty)";
    return false;
  }
  // The stream below takes its length as an int.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = prefix + "too large for a WAV file";
    return false;
  }
  // The stream reads this memory in place, so the copy has to live until loading is done.
  const std::vector<Uint8> bounded = withBoundedChunks(bytes);
  SDL_ClearError();
  SDL_RWops* stream = SDL_RWFromConstMem(bounded.data(), static_cast<int>(bounded.size()));
  if (!stream) {
    error = prefix + "cannot be read (" + sdl::lastError() + ")";
    return false;
  }
  SDL_AudioSpec spec;
  WavBuffer wav;
  Uint32 length = 0;
  // Frees the stream whether or not decoding succeeds.
  if (!SDL_LoadWAV_RW(stream, 1, &spec, &wav.data, &length)) {
    error = prefix + "not a valid WAV file (" + sdl::lastError() + ")";
    return false;
  }
  // Checked before convert, which divides by a frame size made from the channel count.
  if (spec.channels == 0 || spec.freq <= 0) {
    error = prefix + "the header gives no channels or sample rate";
    return false;
  }
  std::string why;
  // Channels and rate are the same on both sides, so just the sample format changes. The samples
  // land in `out` directly, so a failure can leave it altered.
  if (!convert(spec.format, spec.channels, spec.freq, spec.channels, spec.freq, wav.data, length,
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

}  // namespace

bool decodeWav(const std::string& path, DecodedAudio& out, std::string& error) {
  const std::string prefix = "Cannot load WAV file '" + path + "': ";
  // With an error code passed in, status reports trouble through its result instead of throwing.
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
  // Cleared so that the message cannot show a code left by an earlier call.
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = prefix + "the file cannot be opened (" + std::strerror(errno) + ")";
    return false;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                        std::istreambuf_iterator<char>()};
  if (file.bad()) {
    error = prefix + "the file cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  return decode(bytes, prefix, out, error);
}

bool decodeWavBytes(std::span<const std::uint8_t> bytes, const std::string& name, DecodedAudio& out,
                    std::string& error) {
  return decode(bytes, "Cannot load WAV file '" + name + "': ", out, error);
}

// Walks the chunk headers and seeks past the bodies, so the cost does not grow with the amount of
// audio. `out` is written just before the one successful return; any refusal leaves it untouched.
bool probeWavLayout(const std::string& path, WavLayout& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  // A failed tellg gives −1, taken as an empty file, which cannot pass the size test below.
  const auto end = static_cast<std::uint64_t>(std::max<std::streamoff>(file.tellg(), 0));
  file.seekg(0);
  std::uint8_t header[12];
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  const auto le16 = [](const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8);
  };
  // The bytes 44 AC 00 00 read as 0xAC44, or 44100.
  const auto le32 = [&](const std::uint8_t* p) { return le16(p) | le16(p + 2) << 16; };
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return false;
  // Added in 64 bits so a huge claimed size cannot wrap into a match. A 1044-byte file must state
  // 1036.
  if (static_cast<std::uint64_t>(le32(header + 4)) + 8 != end) return false;  // exactly one RIFF
  bool haveFormat = false;
  WavLayout layout;
  std::uint32_t blockAlign = 0;
  for (std::uint64_t at = 12; at + 8 <= end;) {
    std::uint8_t chunk[8];
    file.seekg(static_cast<std::streamoff>(at));
    if (!file.read(reinterpret_cast<char*>(chunk), sizeof chunk)) return false;
    const std::uint64_t size = le32(chunk + 4);
    if (at + 8 + size > end) return false;  // a chunk the file does not hold
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      std::uint8_t f[16];
      // A second format chunk is refused, since it would leave open which one describes the data.
      if (haveFormat || size < 16 || !file.read(reinterpret_cast<char*>(f), sizeof f)) return false;
      std::uint32_t tag = le16(f);
      if (tag == 0xfffe) {
        // The extensible header, as written for anything above 16 bits: its sub-format names
        // integer PCM or float, and every bit of the container must carry the sample.
        static constexpr std::uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                       0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
        std::uint8_t x[24];
        // The 16 bytes already read and these 24 make up the 40 the chunk must have.
        if (size < 40 || !file.read(reinterpret_cast<char*>(x), sizeof x)) return false;
        // In order: the extension is long enough, the valid bits equal the container's bits, and
        // the sub-format is a 16-bit tag followed by the fixed tail.
        if (le16(x) < 22 || le16(x + 2) != le16(f + 14) || le16(x + 10) != 0 ||
            std::memcmp(x + 12, kGuidTail, sizeof kGuidTail) != 0) {
          return false;
        }
        // From here the sub-format's tag stands in for the outer one, so both header forms pass
        // the same tests.
        tag = le16(x + 8);
      }
      layout.channels = static_cast<int>(le16(f + 2));
      layout.frequency = static_cast<int>(le32(f + 4));
      blockAlign = le16(f + 12);
      layout.bits = static_cast<int>(le16(f + 14));
      layout.isFloat = tag == 3;
      // 24-bit integer samples end here, as does any float that is not 32 bits wide.
      if (tag == 1) {
        if (layout.bits != 8 && layout.bits != 16 && layout.bits != 32) return false;
      } else if (tag != 3 || layout.bits != 32) {
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The data chunk can be judged only once the format is known, so a file with the two in
      // reverse order is refused.
      if (!haveFormat) return false;
      if (layout.channels < 1 || layout.channels > 2) return false;
      // Also catches a rate too large for an int, which the cast above turns negative.
      if (layout.frequency < 4000 || layout.frequency > 192000) return false;
      // Frames must be packed without padding: 16-bit stereo needs 2 × 16 / 8 = 4. The channel
      // test above keeps this size, the divisor below, from being zero.
      if (blockAlign != static_cast<std::uint32_t>(layout.frameBytes())) return false;
      layout.dataOffset = at + 8;
      // A partial last frame is not counted: 1002 bytes of 4-byte frames give 250.
      layout.frames = size / static_cast<std::uint64_t>(layout.frameBytes());
      if (layout.frames == 0) return false;
      out = layout;
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

bool decodeWavFrames(const WavLayout& layout, std::span<const std::uint8_t> bytes,
                     std::vector<float>& out, std::string& error) {
  SDL_AudioFormat format = AUDIO_S16LSB;
  // Float is tested before the width, because a 32-bit float layout would otherwise be read as
  // 32-bit integers.
  if (layout.isFloat) {
    format = AUDIO_F32LSB;
  } else if (layout.bits == 8) {
    format = AUDIO_U8;
  } else if (layout.bits == 32) {
    format = AUDIO_S32LSB;
  }
  // Rate and channels stay as they are, so a piece converts without its neighbours. Cut pieces at
  // frame boundaries, as convert drops a partial frame at the end.
  return convert(format, layout.channels, layout.frequency, layout.channels, layout.frequency,
                 bytes.data(), bytes.size(), out, error);
}

bool convertToMono(std::span<const float> interleaved, int channels, int fromRate, int toRate,
                   std::vector<float>& out, std::string& error) {
  return convert(AUDIO_F32SYS, channels, fromRate, 1, toRate,
                 reinterpret_cast<const Uint8*>(interleaved.data()),
                 interleaved.size() * sizeof(float), out, error);
}

}  // namespace engine
