/*
 * Drives the microphone service with WAV files in place of hardware, so what it records is known
 * sample by sample. A typical test writes a file into its own folder, makes it the microphone,
 * starts a recording and advances the world in steps of 1/72 s. The recording follows that game
 * time, and the clip is then read back and compared with the file, with silence or with a computed
 * tone. The file has to be chosen before the start, since without any device a start gives null.
 */
#include "engine/audio/microphone.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"

namespace engine::test {
namespace {

using Floats = std::vector<float>;

// The voice file and the clips share this rate, so their samples line up one to one.
constexpr int kRate = 16000;

// Where the recording should be after `frames` frames of 1/72 s.
int expectedPosition(int frames, int length) {
  // Rounds the total time instead of adding a rounded step per frame, so no error builds up: 50
  // frames give 11111, and 100 give 22222, which wraps to 6222 in a clip of 16000.
  return static_cast<int>(std::llround(frames * static_cast<double>(kRate) / 72.0) % length);
}

// Reads from `from` up to but not including `to`. The buffer holds one float per frame, so this
// suits one-channel clips.
Floats read(const AudioClip& clip, int from, int to) {
  Floats out(static_cast<std::size_t>(to - from));
  clip.getData(out, from);
  return out;
}

// Reads the recording position during the per-frame callbacks.
class PositionProbe : public Component {
 public:
  explicit PositionProbe(Microphone& mic) : mic_(&mic) {}
  // No valid position is negative, so a probe whose update never ran fails the comparison.
  int seen = -1;

 protected:
  void update() override { seen = mic_->getPosition(""); }

 private:
  Microphone* mic_;
};

class MicTest : public AudioTest {
 protected:
  // Half a second at 16 kHz, never exactly zero, so recorded silence is told apart.
  std::string writeVoice() {
    Floats voice;
    for (int i = 0; i < kRate / 2; ++i) {
      // The values run from 0.1 to just under 0.9: i = 0 gives 0.1 and i = 1 gives 0.1 + 0.8 *
      // 0.037 = 0.1296. The pattern repeats every 1000 samples.
      voice.push_back(0.1f + 0.8f * static_cast<float>((i * 37) % 1000) / 1000.0f);
    }
    const auto path = file("voice.wav");
    writeWav(path, 1, kRate, 16, voice);
    return path.string();
  }

  // Must stay declared before `mic`, whose initializer asks this world for the service.
  World world;
  Microphone& mic = world.service<Microphone>();
};

TEST_F(MicTest, FileMicrophoneRecordsTheFileInStepWithGameTime) {
  const std::string path = writeVoice();
  ASSERT_TRUE(mic.useFileMicrophone(path));
  EXPECT_EQ(mic.devices(), std::vector<std::string>{"File microphone (voice.wav)"});
  std::string error;
  const AudioClip* voice = AudioClip::loadWav(world, path, error);
  ASSERT_NE(voice, nullptr) << error;
  // The reference is the file as loaded, not the floats written, so 16-bit rounding is on both
  // sides and the comparisons can be exact.
  const Floats file = read(*voice, 0, voice->samples());

  AudioClip* clip = mic.start("", true, 1, kRate);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), kRate);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), kRate);
  EXPECT_TRUE(mic.isRecording("File microphone (voice.wav)"));
  EXPECT_EQ(mic.getPosition(""), 0);
  auto& probe = world.createObject("probe").addComponent<PositionProbe>(mic);

  for (int n = 1; n <= 100; ++n) {
    world.step(kFrame);
    ASSERT_EQ(mic.getPosition(""), expectedPosition(n, kRate)) << "frame " << n;
    ASSERT_EQ(probe.seen, mic.getPosition("")) << "frame " << n;  // current during update
    if (n == 50) {  // 11111 samples: the file, then silence
      EXPECT_EQ(read(*clip, 0, 8000), file);
      EXPECT_EQ(read(*clip, 8000, 11111), Floats(3111, 0.0f));
    }
  }
  // 22222 samples: wrapped past the one-second end, overwriting the start with silence.
  EXPECT_EQ(mic.getPosition(""), 6222);
  EXPECT_EQ(read(*clip, 0, 6222), Floats(6222, 0.0f));
  // The second pass has only reached 6222, so the rest of the file from the first pass is still
  // there.
  EXPECT_EQ(read(*clip, 6222, 8000), Floats(file.begin() + 6222, file.end()));

  mic.end("");
  EXPECT_FALSE(mic.isRecording(""));
  EXPECT_EQ(mic.getPosition(""), 0);
  world.step(kFrame);
  // Ending leaves the clip's content alone, and a later frame writes nothing more into it.
  EXPECT_EQ(read(*clip, 6222, 8000), Floats(file.begin() + 6222, file.end()));
}

TEST_F(MicTest, TheFileMicrophoneSaysWhenItsFileHasRunOut) {
  EXPECT_EQ(mic.fileSeconds(), 0.0);
  ASSERT_TRUE(mic.useFileMicrophone(writeVoice()));
  EXPECT_DOUBLE_EQ(mic.fileSeconds(), 0.5);
  // 40 frames are 0.556 s, longer than the file, so time passing without a recording must not use
  // it up.
  test_support::stepFrames(world, 40);
  EXPECT_FALSE(mic.fileRunOut());  // nothing records it yet
  ASSERT_NE(mic.start("", true, 1, kRate), nullptr);
  test_support::stepFrames(world, 35);  // 0.486 s
  EXPECT_FALSE(mic.fileRunOut());
  world.step(kFrame);  // 0.5 s
  EXPECT_TRUE(mic.fileRunOut());
  // Until another file is chosen.
  mic.end("");
  // Ending the recording does not reset the flag; choosing a file does, even the same path again.
  EXPECT_TRUE(mic.fileRunOut());
  ASSERT_TRUE(mic.useFileMicrophone(writeVoice()));
  EXPECT_FALSE(mic.fileRunOut());
}

TEST_F(MicTest, WithoutLoopRecordingEndsWhenTheClipIsFull) {
  ASSERT_TRUE(mic.useFileMicrophone(writeVoice()));
  AudioClip* clip = mic.start("", false, 1, kRate);
  ASSERT_NE(clip, nullptr);
  // 71 frames make 15778 of the 16000 samples; the 72nd fills the clip exactly.
  test_support::stepFrames(world, 71);  // a frame short of the clip's second
  EXPECT_TRUE(mic.isRecording(""));
  world.step(kFrame);
  EXPECT_FALSE(mic.isRecording(""));
  EXPECT_EQ(mic.getPosition(""), 0);
  const Floats start = read(*clip, 0, 4);
  // Storing in 16 bits moves a sample by about 1/32768 at most, well inside this tolerance.
  EXPECT_NEAR(start[0], 0.1f, 1e-4f);  // the file's first sample
  test_support::stepFrames(world, 40);
  EXPECT_EQ(read(*clip, 0, 4), start);  // not overwritten by a second pass
}

TEST_F(MicTest, RecordingStopsWhenItsClipIsDestroyed) {
  ASSERT_TRUE(mic.useFileMicrophone(writeVoice()));
  AudioClip* clip = mic.start("", true, 1, kRate);
  ASSERT_NE(clip, nullptr);
  // Gets the recording under way first, so that the clip disappears from under a running one; the
  // next step then has no clip to fill.
  world.step(kFrame);
  world.destroyImmediate(*clip);
  world.step(kFrame);
  EXPECT_FALSE(mic.isRecording(""));
}

// The rate and channel count of the source file; the recording itself is made at kRate in one
// channel.
struct ResampleCase {
  const char* label;
  int rate;
  int channels;
};
void PrintTo(const ResampleCase& c, std::ostream* os) { *os << c.label; }

class FileResampling : public MicTest, public ::testing::WithParamInterface<ResampleCase> {};

TEST_P(FileResampling, KeepsTheSoundAndItsDuration) {
  const ResampleCase& c = GetParam();
  const auto path = file("tone.wav");
  // Half the rate in frames is half a second whatever the rate: 4000 frames at 8000 Hz, 22050 at
  // 44100 Hz.
  writeWav(path, c.channels, c.rate, 16, sine(c.rate / 2, c.channels, c.rate, 250.0f, 0.5f));
  ASSERT_TRUE(mic.useFileMicrophone(path.string()));
  // Two seconds leave room to spare: after 72 frames the position is 16000, where a one-second
  // clip would already have wrapped to 0.
  AudioClip* clip = mic.start("", true, 2, kRate);
  ASSERT_NE(clip, nullptr);
  test_support::stepFrames(world, 72);
  ASSERT_EQ(mic.getPosition(""), kRate);

  const Floats heard = read(*clip, 0, kRate);
  // Computed directly at the recording's rate, so a shift in pitch, timing or level shows up as a
  // difference.
  const Floats expected = sine(kRate / 2, 1, kRate, 250.0f, 0.5f);
  // The resampler's filter needs neighbours, so the first and last few samples are looser.
  for (int i = 0; i < kRate / 2; ++i) {
    const float tolerance = (i < 16 || i >= kRate / 2 - 16) ? 0.05f : 0.01f;
    ASSERT_NEAR(heard[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)],
                tolerance)
        << "sample " << i;
  }
  // Exact silence from sample 8000 on shows that the conversion did not stretch the half second.
  EXPECT_EQ(Floats(heard.begin() + kRate / 2, heard.end()), Floats(kRate / 2, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Rates, FileResampling,
                         ::testing::Values(ResampleCase{"Mono8kHz", 8000, 1},
                                           ResampleCase{"Stereo44kHz", 44100, 2}),
                         [](const auto& p) { return std::string(p.param.label); });

struct StartCase {
  const char* label;
  bool withFile;
  const char* device;
  int lengthSec;
  int frequency;
  // A part of the expected log line, not the whole of it.
  const char* logged;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

class StartErrors : public MicTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartErrors, GiveNullAndLogWhy) {
  const StartCase& c = GetParam();
  if (c.withFile) {
    ASSERT_TRUE(mic.useFileMicrophone(writeVoice()));
  }
  // Capturing begins after the file is chosen, so the single line counted below can only come from
  // the start.
  LogCapture capture(world.logger());
  EXPECT_EQ(mic.start(c.device, true, c.lengthSec, c.frequency), nullptr);
  EXPECT_FALSE(mic.isRecording(c.device));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  EXPECT_NE(capture.lines()[0].text.find(c.logged), std::string::npos) << capture.lines()[0].text;
  world.step(kFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartErrors,
    ::testing::Values(StartCase{"UnknownDevice", true, "Studio mic", 1, kRate,
                                "no recording device named 'Studio mic'"},
                      StartCase{"NoDevicesAtAll", false, "", 1, kRate,
                                "there is no recording device"},
                      StartCase{"ZeroLength", true, "", 0, kRate, "must be within"},
                      StartCase{"ZeroFrequency", true, "", 1, 0, "must be within"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(MicTest, UnreadableFileMicrophoneFailsCleanly) {
  LogCapture capture(world.logger());
  const std::string path = file("absent.wav").string();
  std::string error;
  // With an error string given, the reason goes there and the log stays free of it; the call
  // without one logs it instead.
  EXPECT_FALSE(mic.useFileMicrophone(path, &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  EXPECT_FALSE(capture.containsSubstring(path));  // the caller reports it, once
  EXPECT_FALSE(mic.useFileMicrophone(path));
  EXPECT_TRUE(capture.containsSubstring(path));  // no one else would
  // The failed choice still leaves a device listed, which is why the start below can name it in
  // its error.
  EXPECT_EQ(mic.devices(), std::vector<std::string>{"File microphone (absent.wav)"});

  // Drops the lines logged above, so the matches below must come from the start itself.
  capture.clear();
  EXPECT_EQ(mic.start("", true, 1, kRate), nullptr);
  EXPECT_TRUE(capture.containsSubstring("File microphone (absent.wav)"));
  EXPECT_TRUE(capture.containsSubstring("does not exist"));
  EXPECT_FALSE(mic.isRecording(""));
  world.step(kFrame);
}

}  // namespace
}  // namespace engine::test
