/*
 * Checks how clips hold their samples and how WAV files become clips. Clip data is interleaved
 * floats, while offsets and lengths count frames, one sample for each channel, and reads and
 * writes wrap around the end. The loading tests first put a file on disk, then load it into a new
 * world and compare either the samples or the error text.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "audio_test_support.h"
#include "engine/core/world.h"

namespace engine::test {
namespace {

using Floats = std::vector<float>;

TEST(AudioClip, ReadsAndWritesWrapAroundTheEnd) {
  World world;
  // 4 frames of 2 channels take 8 floats, and 4 / 8000 gives the length of 0.0005 s.
  AudioClip& clip = AudioClip::create(world, "ring", 4, 2, 8000);
  EXPECT_EQ(clip.samples(), 4);
  EXPECT_EQ(clip.channels(), 2);
  EXPECT_EQ(clip.frequency(), 8000);
  EXPECT_FLOAT_EQ(clip.length(), 0.0005f);
  ASSERT_TRUE(clip.setData(Floats{0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f}, 0));

  Floats two(4);
  // The offset counts frames, not floats. Two frames from frame 3 are frame 3 (0.3, 0.35), then
  // frame 0 (0.0, 0.05).
  ASSERT_TRUE(clip.getData(two, 3));
  EXPECT_EQ(two, (Floats{0.3f, 0.35f, 0.0f, 0.05f}));
  ASSERT_TRUE(clip.getData(two, -1));  // counts back from the end
  EXPECT_EQ(two, (Floats{0.3f, 0.35f, 0.0f, 0.05f}));
  Floats longer(10);  // more than the clip holds: goes round again
  ASSERT_TRUE(clip.getData(longer, 2));
  // Five frames from frame 2 on are frames 2, 3, 0, 1, 2.
  EXPECT_EQ(longer, (Floats{0.2f, 0.25f, 0.3f, 0.35f, 0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f}));

  ASSERT_TRUE(clip.setData(Floats{-0.9f, -0.95f, -0.8f, -0.85f}, 7));  // 7 wraps to frame 3
  Floats all(8);
  ASSERT_TRUE(clip.getData(all, 0));
  // The write covered frame 3 and went on into frame 0, leaving frames 1 and 2 as they were.
  EXPECT_EQ(all, (Floats{-0.8f, -0.85f, 0.1f, 0.15f, 0.2f, 0.25f, -0.9f, -0.95f}));

  Floats partial(3, 0.5f);  // not whole frames: refused, nothing touched
  EXPECT_FALSE(clip.getData(partial, 0));
  EXPECT_EQ(partial, Floats(3, 0.5f));
  EXPECT_FALSE(clip.setData(partial, 0));
  ASSERT_TRUE(clip.getData(all, 0));
  EXPECT_FLOAT_EQ(all[0], -0.8f);
}

TEST(AudioClip, CreateReportsBadSizesAndStaysUsable) {
  World world;
  // Has to exist before the clip is created, or the message would be missed.
  LogCapture capture(world.logger());
  AudioClip& clip = AudioClip::create(world, "empty", 0, 1, 16000);
  EXPECT_TRUE(capture.containsSubstring("AudioClip 'empty'"));
  // A size of 0 becomes one silent frame, so wrapping always has a length to divide by.
  EXPECT_EQ(clip.samples(), 1);
  // Starts at 1 so that the 0 read back must come from the clip. Offset 5 wraps to the only frame.
  Floats one(1, 1.0f);
  EXPECT_TRUE(clip.getData(one, 5));
  EXPECT_EQ(one[0], 0.0f);
}

struct WavCase {
  const char* label;
  int channels;
  int rate;
  int bits;
  int frames;
};
// GoogleTest finds this by argument type and prints the label in failures instead of the raw bytes
// of the struct.
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.label; }

class WavLoading : public AudioTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavLoading, GivesTheFilesSamplesAsFloats) {
  const WavCase& c = GetParam();
  // Left and right differ so a swapped or merged channel shows.
  Floats written;
  for (int i = 0; i < c.frames; ++i) {
    // A 440 Hz tone with a peak of 0.8, which stays inside the -1 to 1 range of the file's
    // samples.
    const float v = 0.8f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) /
                                    static_cast<float>(c.rate));
    written.push_back(v);
    // Turned over, halved and shifted: 0.8 on the left gives -0.3 on the right, and -0.8 gives
    // 0.5.
    if (c.channels == 2) written.push_back(-0.5f * v + 0.1f);
  }
  const auto path = file("tone.wav");
  writeWav(path, c.channels, c.rate, c.bits, written);

  World world;
  // Filled beforehand to show that a successful load clears the text left by an earlier failure.
  std::string error = "stale";
  AudioClip* clip = AudioClip::loadWav(world, path.string(), error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_EQ(clip->channels(), c.channels);
  EXPECT_EQ(clip->frequency(), c.rate);
  EXPECT_EQ(clip->samples(), c.frames);
  EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / static_cast<float>(c.rate));
  Floats read(written.size());
  ASSERT_TRUE(clip->getData(read, 0));
  for (std::size_t i = 0; i < read.size(); ++i) {
    // A file of 8 or 16 bits cannot hold the floats exactly, so they are compared with the value
    // rounded to that depth.
    ASSERT_FLOAT_EQ(read[i], quantized(written[i], c.bits)) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WavLoading,
                         ::testing::Values(WavCase{"Mono16Bit16kHz", 1, 16000, 16, 1600},
                                           WavCase{"Mono8Bit8kHz", 1, 8000, 8, 800},
                                           WavCase{"Stereo16Bit44kHz", 2, 44100, 16, 4410}),
                         [](const auto& p) { return std::string(p.param.label); });

struct BadFile {
  const char* label;
  const char* name;
  // Decides what is put at the path before loading. Missing puts nothing there.
  enum { Missing, Text, Empty, Directory } kind;
  const char* why;
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

class WavErrors : public AudioTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(WavErrors, GiveNullAndSayWhichFileAndWhy) {
  const BadFile& c = GetParam();
  const auto path = file(c.name);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  if (c.kind == BadFile::Text) std::ofstream(path) << "RIFF? no, just some text in a file\n";
  // The braces matter: with parentheses this would declare a new variable named path and create no
  // file.
  if (c.kind == BadFile::Empty) std::ofstream{path};
  if (c.kind == BadFile::Directory) std::filesystem::create_directory(path);

  World world;
  std::string error;
  EXPECT_EQ(AudioClip::loadWav(world, path.string(), error), nullptr);
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find(c.why), std::string::npos) << error;
  // A failed load must not leave a half-made clip behind in the world.
  EXPECT_EQ(world.objectCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavErrors,
    ::testing::Values(BadFile{"Missing", "absent.wav", BadFile::Missing, "does not exist"},
                      BadFile{"Garbage", "garbage.wav", BadFile::Text, "not a valid WAV file"},
                      BadFile{"Empty", "empty.wav", BadFile::Empty, "not a valid WAV file"},
                      BadFile{"Directory", "folder.wav", BadFile::Directory, "is a directory"}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace engine::test
