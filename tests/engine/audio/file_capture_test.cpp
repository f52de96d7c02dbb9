// The file microphone reads a plain WAV file piece by piece: what it records must be exactly what
// converting the whole file at once gives, at any pair of rates, to the last sample.
#include "engine/audio/file_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "engine/audio/wav_decoding.h"

namespace engine::test {
namespace {

struct StreamCase {
  const char* label;
  int rate;
  int channels;
  int bits;
  int frames;
  int deviceRate;
  bool extensible;  // the format header in its extensible form
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.label; }

// Rewrites a plain 16-byte PCM format header as the extensible one, sub-format integer PCM.
void makeExtensible(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  ASSERT_GE(bytes.size(), 44u);
  auto put = [](std::vector<char>& v, std::size_t at, std::uint32_t value, int n) {
    for (int b = 0; b < n; ++b)
      v[at + static_cast<std::size_t>(b)] = static_cast<char>(value >> (8 * b));
  };
  const std::uint32_t bits =
      static_cast<std::uint8_t>(bytes[34]) | static_cast<std::uint8_t>(bytes[35]) << 8;
  std::vector<char> extra(24, 0);
  put(extra, 0, 22, 2);    // extension size
  put(extra, 2, bits, 2);  // valid bits
  put(extra, 4, 4, 4);     // speaker mask
  put(extra, 8, 1, 4);     // the sub-format: integer PCM
  const unsigned char tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                  0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
  std::copy(std::begin(tail), std::end(tail), extra.begin() + 12);
  bytes.insert(bytes.begin() + 36, extra.begin(), extra.end());
  put(bytes, 16, 40, 4);      // the format chunk's size
  put(bytes, 20, 0xfffe, 2);  // the extensible tag
  put(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8), 4);
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
}

class FileCaptureStreaming : public AudioTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(FileCaptureStreaming, RecordsExactlyWhatConvertingTheWholeFileGives) {
  const StreamCase& c = GetParam();
  const auto path = file("long.wav").string();
  // A sweep and a second tone, so that no two pieces of the file look alike.
  std::vector<float> samples = sine(c.frames, c.channels, c.rate, 180.0f, 0.4f);
  const std::vector<float> other = sine(c.frames, c.channels, c.rate, 1270.0f, 0.3f);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] += other[i] * static_cast<float>(i % 9000) / 9000.0f;
  }
  writeWav(path, c.channels, c.rate, c.bits, samples);
  if (c.extensible) {
    ASSERT_NO_FATAL_FAILURE(makeExtensible(path));
  }
  WavLayout layout;
  ASSERT_TRUE(probeWavLayout(path, layout));  // read piece by piece, not whole
  EXPECT_EQ(layout.frames, static_cast<std::uint64_t>(c.frames));

  DecodedAudio whole;
  std::string error;
  ASSERT_TRUE(decodeWav(path, whole, error)) << error;
  std::vector<float> expected;
  ASSERT_TRUE(
      convertToMono(whole.samples, whole.channels, whole.frequency, c.deviceRate, expected, error));

  FileCapture capture(path);
  ASSERT_EQ(capture.error(), "");
  EXPECT_DOUBLE_EQ(capture.seconds(), static_cast<double>(c.frames) / c.rate);
  for (int opening = 0; opening < 2; ++opening) {  // each opening starts from the beginning
    auto device = capture.open(capture.deviceName(), c.deviceRate, error);
    ASSERT_NE(device, nullptr) << error;
    std::vector<float> got;
    std::vector<float> scratch(1000);  // reads of a size that falls across the pieces
    while (!device->exhausted()) {
      const std::size_t n = device->read(scratch);
      got.insert(got.end(), scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(n));
    }
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + std::ssize(expected)), expected);
    // The read that crosses the end is padded with silence, and so is all that follows.
    EXPECT_EQ(std::vector<float>(got.begin() + std::ssize(expected), got.end()),
              std::vector<float>(got.size() - expected.size(), 0.0f));
    EXPECT_LT(got.size() - expected.size(), scratch.size());
    device->read(scratch);
    EXPECT_EQ(scratch, std::vector<float>(scratch.size(), 0.0f));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FileCaptureStreaming,
    ::testing::Values(StreamCase{"Stereo44kHzTo16k", 44100, 2, 16, 170000, 16000, false},
                      StreamCase{"Mono8kHz8BitTo16k", 8000, 1, 8, 50001, 16000, false},
                      StreamCase{"Mono16kHzAsItIs", 16000, 1, 16, 70003, 16000, false},
                      StreamCase{"Stereo22kHzTo16k", 22050, 2, 16, 90000, 16000, false},
                      StreamCase{"Mono48kHzTo44k", 48000, 1, 16, 100000, 44100, false},
                      StreamCase{"Stereo11kHzShort", 11025, 2, 16, 300, 16000, false},
                      StreamCase{"ExtensibleStereo44kHz", 44100, 2, 16, 120000, 16000, true},
                      StreamCase{"ExtensibleMono8Bit", 8000, 1, 8, 30001, 16000, true}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace engine::test
