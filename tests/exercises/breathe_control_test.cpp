// Paced breathing: 16 s of silence at the out-breath rate, then in-breaths of 10 s and
// out-breaths of 16 s, each with its sound and cue.
#include "exercises/breathe_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "tests/support/frame_stepper.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using test_support::kFrame;

// Kept in double to match timeAsDouble, which the tolerances below are compared with.
constexpr double kOneFrame = 1.0 / 72.0;

// The constructor wires cues and clips before any step, so the component's start finds them in
// place. Members are built in declaration order: the world first, then the objects, then the
// components on them.
struct Breathing {
  Breathing() {
    // The cues begin at places that count as neither shown nor hidden, so either answer later
    // proves that the component moved them.
    cold.transform().setLocalPosition({0, 1, 0});
    heat.transform().setLocalPosition({0, 2, 0});
    control.cold = cold;
    control.heat = heat;
    control._in = engine::AudioClip::create(world, "in", 22050, 1, 22050);
    control._out = engine::AudioClip::create(world, "out", 22050, 1, 22050);
  }
  // A cue is shown or hidden by moving it, not by switching it off: zero relative to its parent is
  // shown, 10000 up is hidden.
  static bool shown(const SceneObject& cue) {
    return cue.transform().localPosition() == Vector3::zero();
  }
  static bool hidden(const SceneObject& cue) {
    return cue.transform().localPosition() == Vector3(0, 10000, 0);
  }
  engine::AudioSource& sound() { return *object.getComponent<engine::AudioSource>(); }

  engine::World world;
  SceneObject& cues = world.createObject("Cues");
  SceneObject& cold = world.createObject("Cold", &cues.transform());
  SceneObject& heat = world.createObject("Heat", &cues.transform());
  SceneObject& object = world.createObject("Breathing");
  engine::AudioSource& source = object.addComponent<engine::AudioSource>();
  BreatheControl& control = object.addComponent<BreatheControl>();
};

TEST(BreatheControl, StartTakesItsSourceAndHidesBothCues) {
  Breathing b;
  b.world.step(kFrame);
  EXPECT_EQ(b.control.AS.get(), &b.source);
  EXPECT_TRUE(Breathing::hidden(b.cold));
  EXPECT_TRUE(Breathing::hidden(b.heat));
}

TEST(BreatheControl, SixteenSecondsOfSilenceThenTenInAndSixteenOut) {
  Breathing b;
  struct Change {
    double time;
    bool in;
  };
  std::vector<Change> changes;
  bool silent = true;
  int counter = 0;
  while (b.world.time().timeAsDouble() < 80) {
    b.world.step(kFrame);
    // The check ends two frames before 16 s, so rounding in the summed frame times can't let the
    // first breath's sound into the silent span.
    if (b.world.time().timeAsDouble() < 16 - 2 * kOneFrame)
      silent = silent && !b.source.isPlaying();
    // A new counter value marks the start of a breath, and breathe tells which kind. The opening
    // silence keeps the counter at 0 and so adds no entry.
    if (b.control.counter != counter) {
      counter = b.control.counter;
      changes.push_back({b.world.time().timeAsDouble(), b.control.breathe});
    }
  }
  EXPECT_TRUE(silent);
  // From 16 s the steps alternate between 10 and 16: 26, 42, 52, 68, 78. The next change would
  // come at 94, after the loop's end at 80, so six are expected.
  const Change expected[] = {{16, true},  {26, false}, {42, true},
                             {52, false}, {68, true},  {78, false}};
  // Must stop the test on a mismatch, since the loop indexes expected by the size of changes.
  ASSERT_EQ(changes.size(), std::size(expected));
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    // A change is seen only at a frame's end, so it may be off by a frame.
    EXPECT_NEAR(changes[i].time, expected[i].time, kOneFrame + 1e-6);
    EXPECT_EQ(changes[i].in, expected[i].in);
  }
}

TEST(BreatheControl, EachBreathPlaysItsSoundAndShowsItsCueForAWhile) {
  Breathing b;
  // The limit of 20 s in frames leaves room beyond the 16 s of silence.
  test_support::stepUntil(
      b.world, [&] { return b.control.breathe; }, 20 * 72);
  EXPECT_EQ(b.source.clip(), b.control._in.get());
  EXPECT_FLOAT_EQ(b.source.volume(), 0.4f);
  EXPECT_TRUE(b.source.isPlaying());
  EXPECT_TRUE(Breathing::shown(b.cold));
  EXPECT_TRUE(Breathing::hidden(b.heat));

  // The in-breath cue goes 5 s into the in-breath.
  test_support::stepUntilTime(b.world, 16 + 5 - 2 * kOneFrame);
  EXPECT_TRUE(Breathing::shown(b.cold));
  test_support::stepUntilTime(b.world, 16 + 5 + 2 * kOneFrame);
  EXPECT_TRUE(Breathing::hidden(b.cold));

  // The clock stands just after 21 s and the in-breath ends at 26, well within the 10 s limit.
  test_support::stepUntil(
      b.world, [&] { return !b.control.breathe; }, 10 * 72);
  EXPECT_EQ(b.source.clip(), b.control._out.get());
  EXPECT_FLOAT_EQ(b.source.volume(), 0.8f);
  EXPECT_TRUE(b.source.isPlaying());
  EXPECT_TRUE(Breathing::shown(b.heat));
  // The out-breath cue stays for its first 8 units: 12.8 s.
  test_support::stepUntilTime(b.world, 26 + 12.8 - 2 * kOneFrame);
  EXPECT_TRUE(Breathing::shown(b.heat));
  test_support::stepUntilTime(b.world, 26 + 12.8 + 2 * kOneFrame);
  EXPECT_TRUE(Breathing::hidden(b.heat));
}

TEST(BreatheControl, PreviousCounterOfMinusOneStartsAnOutBreathAtOnce) {
  Breathing b;
  // Set before the first step, so that the first frame already sees it differ from the counter's 0
  // and skips the silence.
  b.control.prev_counter = -1;
  b.world.step(kFrame);
  EXPECT_FALSE(b.control.breathe);
  EXPECT_EQ(b.control.prev_counter, 0);
  EXPECT_EQ(b.source.clip(), b.control._out.get());
  EXPECT_TRUE(b.source.isPlaying());
  EXPECT_TRUE(Breathing::shown(b.heat));
  EXPECT_TRUE(Breathing::hidden(b.cold));
}

}  // namespace
