// WAV decoding from hostile bytes: float samples beyond full scale, and chunk sizes that claim
// far more than the file holds.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/wav_decoding.h"

namespace engine::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A one-channel WAV file; `dataSize` is what the data chunk's header claims.
Bytes wav(std::uint16_t format, std::uint16_t bits, const Bytes& data, std::uint32_t dataSize) {
  Bytes b;
  putTag(b, "RIFF");
  put32(b, static_cast<std::uint32_t>(36 + data.size()));
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, format);
  put16(b, 1);  // channels
  put32(b, 16000);
  put32(b, 16000u * bits / 8);
  put16(b, static_cast<std::uint16_t>(bits / 8));
  put16(b, bits);
  putTag(b, "data");
  put32(b, dataSize);
  for (std::uint8_t byte : data) b.push_back(byte);
  return b;
}

TEST(WavDecoding, FloatSamplesBeyondFullScaleReadAsFullScaleAndNanAsSilence) {
  const float inf = std::numeric_limits<float>::infinity();
  const float samples[] = {0.5f, 1.5f, -3.0f, std::nanf(""), inf, -inf, -1.0f, 1e30f};
  Bytes data(sizeof samples);
  std::memcpy(data.data(), samples, sizeof samples);
  DecodedAudio audio;
  std::string error;
  ASSERT_TRUE(decodeWavBytes(wav(3, 32, data, static_cast<std::uint32_t>(data.size())), "f.wav",
                             audio, error))
      << error;
  EXPECT_EQ(audio.samples, (std::vector<float>{0.5f, 1, -1, 0, 1, -1, -1, 1}));

  // Resampled, they stay within full scale too.
  std::vector<float> mono;
  ASSERT_TRUE(convertToMono(audio.samples, 1, 16000, 44100, mono, error)) << error;
  for (float s : mono) EXPECT_TRUE(s >= -1.0f && s <= 1.0f) << s;
}

// Watches the largest allocation SDL asks for while it lives; the memory still comes from SDL's
// own functions, so whatever was allocated before or after is freed alike.
class LargestSdlAllocation {
 public:
  LargestSdlAllocation() {
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    SDL_SetMemoryFunctions(&watchMalloc, &watchCalloc, &watchRealloc, free_);
  }
  ~LargestSdlAllocation() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
  static std::size_t bytes() { return largest_; }

 private:
  static void* watchMalloc(std::size_t size) {
    largest_ = std::max(largest_, size);
    return malloc_(size);
  }
  static void* watchCalloc(std::size_t n, std::size_t size) {
    largest_ = std::max(largest_, n * size);
    return calloc_(n, size);
  }
  static void* watchRealloc(void* p, std::size_t size) {
    largest_ = std::max(largest_, size);
    return realloc_(p, size);
  }
  static inline SDL_malloc_func malloc_ = nullptr;
  static inline SDL_calloc_func calloc_ = nullptr;
  static inline SDL_realloc_func realloc_ = nullptr;
  static inline SDL_free_func free_ = nullptr;
  static inline std::size_t largest_ = 0;
};

// SDL allocates a chunk at the size its header claims before it reads it; the frames that are
// there are read, as from any truncated file, without asking for the 4 GiB.
TEST(WavDecoding, AChunkClaimingMoreThanTheFileHoldsReadsWhatIsThere) {
  Bytes data;
  for (int i = 0; i < 8; ++i) put16(data, static_cast<std::uint16_t>(i * 1000));
  DecodedAudio audio;
  std::string error;
  {
    const LargestSdlAllocation watch;
    ASSERT_TRUE(decodeWavBytes(wav(1, 16, data, 0xFF000000u), "t.wav", audio, error)) << error;
    EXPECT_LT(LargestSdlAllocation::bytes(), std::size_t{1} << 20);
  }
  ASSERT_EQ(audio.samples.size(), 8u);
  EXPECT_NEAR(audio.samples[7], 7000.0f / 32768.0f, 1e-6f);
}

TEST(WavDecoding, BytesThatAreNoWavFileAreRefusedByName) {
  DecodedAudio audio;
  std::string error;
  EXPECT_FALSE(decodeWavBytes({}, "empty.wav", audio, error));
  EXPECT_EQ(error, "Cannot load WAV file 'empty.wav': not a valid WAV file (the file is empty)");
  const Bytes text{'R', 'I', 'F', 'F', 1, 2};
  EXPECT_FALSE(decodeWavBytes(text, "short.wav", audio, error));
  EXPECT_EQ(error.rfind("Cannot load WAV file 'short.wav': not a valid WAV file (", 0), 0u)
      << error;
}

}  // namespace
}  // namespace engine::test
