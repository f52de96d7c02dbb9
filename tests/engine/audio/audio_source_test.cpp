/*
 * Plays clips through AudioSource and checks the playback position, when sound starts and stops,
 * and what the mixer hands to the output. Time moves only when a world is stepped, so the tests
 * choose frame lengths that put clip ends on known frames. The mixing test swaps in an output that
 * stores the samples, which makes the mix comparable number by number. One test runs real SDL
 * devices through the dummy driver and is skipped where that driver is not in use.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "engine/audio/audio.h"
#include "engine/audio/microphone.h"
#include "engine/core/world.h"

namespace engine::test {
namespace {

// Frames of 1/64 s add up exactly, so clip ends fall on a known frame.
constexpr float kExactFrame = 1.0f / 64.0f;

// Keeps what the mixer hands over.
class RecordingOutput final : public AudioOutput {
 public:
  // Keeps a reference to the caller's vector, which must therefore live for as long as samples are
  // submitted.
  RecordingOutput(int rate, std::vector<float>& sink) : rate_(rate), sink_(sink) {}
  std::string name() const override { return "recorder"; }
  int sampleRate() const override { return rate_; }
  // Blocks are appended in the order they arrive, as left and right in turn, so frame f is found
  // at 2f and 2f + 1.
  void submit(std::span<const float> stereo) override {
    sink_.insert(sink_.end(), stereo.begin(), stereo.end());
  }

 private:
  int rate_;
  std::vector<float>& sink_;
};

// Repeats one frame for the whole clip. The number of values in the frame sets the channel count,
// so {0.2, -0.4} makes a stereo clip.
AudioClip& constantClip(World& world, int samples, int frequency, std::vector<float> frame) {
  const auto channels = static_cast<int>(frame.size());
  AudioClip& clip = AudioClip::create(world, "constant", samples, channels, frequency);
  std::vector<float> data;
  for (int i = 0; i < samples; ++i) data.insert(data.end(), frame.begin(), frame.end());
  clip.setData(data, 0);
  return clip;
}

class SourceTest : public AudioTest {
 protected:
  World world;
  AudioClip& second = AudioClip::create(world, "second", 16000, 1, 16000);  // 1 s
  SceneObject& speaker = world.createObject("speaker");
  AudioSource& source = speaker.addComponent<AudioSource>();
};

// Only the platform chooses the back end: with SDL's dummy driver available, a world whose
// platform has null audio still opens no device.
TEST_F(SourceTest, ANullAudioPlatformOpensNoDevice) {
  // Set before the world is created, since the back end is chosen while the world is built.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  World quiet;
  EXPECT_EQ(quiet.service<Audio>().outputName(), "null");
  EXPECT_TRUE(quiet.service<Microphone>().devices().empty());
  EXPECT_EQ(world.service<Audio>().outputName(), "null");
}

struct PlayCase {
  const char* label;
  bool loop;
  int frames;
  bool playing;
  // Expected position in seconds after the given number of frames. For a looping clip of 1 s, 80
  // frames of 1/64 s leave 80/64 - 1 = 16/64, and a clip that has ended reports 0.
  float time;
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.label; }

class PlayPosition : public SourceTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayPosition, FollowsGameTime) {
  const PlayCase& c = GetParam();
  source.setClip(second);
  source.setLoop(c.loop);
  source.play();
  EXPECT_TRUE(source.isPlaying());
  for (int i = 0; i < c.frames; ++i) world.step(kExactFrame);
  EXPECT_EQ(source.isPlaying(), c.playing);
  // Frame times are powers of two, so the sum has no rounding error that could move the end by a
  // frame.
  EXPECT_FLOAT_EQ(source.time(), c.time);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PlayPosition,
    ::testing::Values(PlayCase{"OnceJustBeforeTheEnd", false, 63, true, 63.0f / 64.0f},
                      PlayCase{"OnceEndsAtTheClipLength", false, 64, false, 0.0f},
                      PlayCase{"LoopAtExactlyOneLength", true, 64, true, 0.0f},
                      PlayCase{"LoopWrapsAndGoesOn", true, 80, true, 16.0f / 64.0f}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(SourceTest, VolumeIsClamped) {
  for (auto [set, got] : {std::pair{2.0f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}}) {
    source.setVolume(set);
    EXPECT_FLOAT_EQ(source.volume(), got) << set;
  }
}

TEST_F(SourceTest, PlaysOnlyWhenEnabledAndWithAClip) {
  LogCapture capture(world.logger());
  source.play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(capture.containsSubstring("has no clip"));

  source.setClip(second);
  source.setEnabled(false);
  source.play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(capture.containsSubstring("cannot play while disabled"));

  source.setEnabled(true);
  source.play();
  world.step(kExactFrame);
  speaker.setActive(false);  // deactivating stops the sound
  EXPECT_FALSE(source.isPlaying());
  // Being active again does not resume the sound: the source stays stopped with its position at
  // the start.
  speaker.setActive(true);
  world.step(kExactFrame);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FLOAT_EQ(source.time(), 0.0f);
}

TEST_F(SourceTest, StopsWhenItsClipIsDestroyed) {
  source.setClip(second);
  // Looping rules out that the source stopped merely because the clip had run out.
  source.setLoop(true);
  source.play();
  world.step(kExactFrame);
  world.destroyImmediate(second);
  world.step(kExactFrame);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.clip(), nullptr);
}

TEST_F(SourceTest, CopiesTakeTheSettingsButNotThePlayback) {
  source.setClip(second);
  source.setVolume(0.3f);
  source.setLoop(true);
  source.play();
  // Moves the original on by one frame before the copy is made, so a position that was copied
  // along would show.
  world.step(kExactFrame);
  auto* copy = world.instantiate(speaker).getComponent<AudioSource>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->clip(), &second);
  EXPECT_FLOAT_EQ(copy->volume(), 0.3f);
  EXPECT_TRUE(copy->loop());
  EXPECT_FALSE(copy->isPlaying());
  copy->play();
  world.step(kExactFrame);
  EXPECT_FLOAT_EQ(copy->time(), 1.0f / 64.0f);
  // The original played on through both steps while the copy played for one, so each keeps a
  // position of its own.
  EXPECT_FLOAT_EQ(source.time(), 2.0f / 64.0f);
}

TEST_F(SourceTest, PlayOnAwakeStartsWhenEnabled) {
  SceneObject& other = world.createObject("other");
  // Inactive first, so that the clip and the flag are set before the source is enabled for the
  // first time.
  other.setActive(false);
  auto& s = other.addComponent<AudioSource>();
  s.setClip(second);
  s.setPlayOnAwake(true);
  EXPECT_FALSE(s.isPlaying());
  other.setActive(true);
  // Already playing on activation, before the world takes a step.
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(SourceTest, MixesVoicesAtTheOutputRate) {
  std::vector<float> heard;
  world.service<Audio>().setOutput(std::make_unique<RecordingOutput>(16000, heard));
  // A looping stereo bed at the output rate, and a quarter-second mono one-shot at half of it.
  source.setClip(constantClip(world, 1600, 16000, {0.2f, -0.4f}));
  source.setLoop(true);
  source.setVolume(0.5f);
  source.play();
  // The shot's own scale and the source volume both apply: 0.5 * 0.5 * 0.5 = 0.125. A mono clip
  // goes to both sides, giving 0.225 on the left and -0.075 on the right while it sounds.
  source.playOneShot(constantClip(world, 2000, 8000, {0.5f}), 0.5f);

  // One step is worth 16000 / 72, about 222.2 frames. Dropping the fraction each time would give
  // 72 * 222 = 15984 frames instead of 16000.
  for (int i = 0; i < 72; ++i) world.step(kFrame);
  // Frame counts carry their fractions: one second of 1/72 s frames is one second of sound.
  ASSERT_EQ(heard.size(), 2u * 16000u);
  int withShot = 0;
  for (std::size_t f = 0; f < heard.size() / 2; ++f) {
    const float left = heard[2 * f];
    const float right = heard[2 * f + 1];
    if (std::fabs(left - 0.225f) < 1e-6f && std::fabs(right + 0.075f) < 1e-6f) {
      ++withShot;
      // The count equals f + 1 only if all frames so far had the shot in them, so a late start or
      // a gap fails here.
      ASSERT_EQ(withShot, static_cast<int>(f) + 1) << "the one-shot leads, frame " << f;
    } else {
      ASSERT_NEAR(left, 0.1f, 1e-6f) << "frame " << f;
      ASSERT_NEAR(right, -0.2f, 1e-6f) << "frame " << f;
    }
  }
  // One frame either way is allowed for where resampling from 8 to 16 kHz ends.
  EXPECT_NEAR(withShot, 4000, 1);  // a quarter second at 8 kHz lasts a quarter second at 16 kHz
  EXPECT_TRUE(source.isPlaying());
}

// SDL's dummy driver stands in for a sound card; positions still follow game time.
TEST_F(SourceTest, SdlDummyDevicesWork) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Platform platform;
  platform.audio = AudioBackend::Sdl;
  World sdlWorld(platform);
  Audio& audio = sdlWorld.service<Audio>();
  // Without the dummy driver the world reports some other output name, and the rest of the test
  // would have no device to work with.
  if (audio.outputName().rfind("SDL dummy", 0) != 0) GTEST_SKIP() << audio.outputName();

  AudioClip& clip = AudioClip::create(sdlWorld, "beep", 1600, 1, 16000);  // 0.1 s
  auto& s = sdlWorld.createObject("speaker").addComponent<AudioSource>();
  s.setClip(clip);
  s.play();
  Microphone& mic = sdlWorld.service<Microphone>();
  ASSERT_FALSE(mic.devices().empty());
  AudioClip* recording = mic.start("", true, 1, 16000);
  ASSERT_NE(recording, nullptr);
  // Six frames are 0.094 s, just short of the 0.1 s clip. The seventh brings it to 0.109 s and
  // ends it.
  for (int i = 0; i < 6; ++i) sdlWorld.step(kExactFrame);
  EXPECT_TRUE(s.isPlaying());
  sdlWorld.step(kExactFrame);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(mic.isRecording(""));
  EXPECT_LT(mic.getPosition(""), 16000);
  mic.end("");
  EXPECT_FALSE(mic.isRecording(""));
}

}  // namespace
}  // namespace engine::test
