// Step sounds follow the movement axes: both at exactly 0 stop the sound at once, any other
// value starts it when it is not playing.
#include "exercises/body/step_sounds.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "tests/support/log_capture.h"

namespace {

using engine::Key;

constexpr float kFrame = 1.0f / 72.0f;

class StepSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.setClip(engine::AudioClip::create(world, "Step", 22050, 1, 22050));
    source.setLoop(true);
    object.addComponent<StepSounds>();
  }

  void key(Key k, bool down) { input.feed().setKey(k, down); }

  test_support::QuietWorld world;
  engine::Input& input = world.service<engine::Input>();
  engine::SceneObject& object = world.createObject("Avatar");
  engine::AudioSource& source = object.addComponent<engine::AudioSource>();
};

TEST_F(StepSoundsTest, StillAxesStopTheSoundAtOnce) {
  source.play();
  world.step(kFrame);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(StepSoundsTest, AnyAxisPlaysItUntilBothAreBackAtZero) {
  world.step(kFrame);
  key(Key::W, true);
  world.step(kFrame);
  EXPECT_TRUE(source.isPlaying());
  for (int i = 0; i < 20; ++i) world.step(kFrame);
  key(Key::W, false);
  // The axis eases back: the sound plays while it is not yet 0 and stops the frame it is.
  int frames = 0;
  while (input.getAxis("Vertical") != 0 && frames < 100) {
    EXPECT_TRUE(source.isPlaying()) << "frame " << frames;
    world.step(kFrame);
    ++frames;
  }
  EXPECT_GT(frames, 1);
  EXPECT_FALSE(source.isPlaying());

  key(Key::A, true);  // sideways starts it again
  world.step(kFrame);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_LT(input.getAxis("Horizontal"), 0.0f);
}

TEST_F(StepSoundsTest, APlayingSoundIsNotRestarted) {
  key(Key::D, true);
  world.step(kFrame);
  ASSERT_TRUE(source.isPlaying());
  world.step(0.05f);
  const float time = source.time();
  world.step(kFrame);
  EXPECT_GT(source.time(), time);  // it kept playing, it did not start over
}

}  // namespace
