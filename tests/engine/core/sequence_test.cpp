/*
 * Drives coroutine sequences one world step at a time and reads from notes tagged with the frame
 * number when each piece ran. A sequence runs up to its first wait inside startSequence, then
 * resumes during later steps. It may wait for time, for the next frame, for a nested sequence or
 * for the handle of a started one. The last tests cover what ends a sequence early. Frame 0 is the
 * time before the first step, so work done in the test body before it is tagged @0.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace engine::test {
namespace {

// Writes the frame number at each step of its sequences.
class Stepper : public Component {
 public:
  std::vector<std::string> log;
  SequenceHandle handle;

  void note(const std::string& what) {
    log.push_back(what + "@" + std::to_string(world().time().frameCount()));
  }

  // Leaves exactly two notes, so a log of size 2 tells the test that the wait is over.
  Sequence waitLong() {
    note("begin");
    co_await waitSeconds(120);
    note("after120");
  }
  Sequence inner() {
    note("inner-begin");
    co_await nextFrame();
    note("inner-end");
  }
  // When inner ends, outer goes on in the same frame: "inner-end" and "outer-after-inner" are both
  // tagged @1, and only the explicit nextFrame moves "outer-end" to @2.
  Sequence outer() {
    note("outer-begin");
    co_await inner();
    note("outer-after-inner");
    co_await nextFrame();
    note("outer-end");
  }
  // Does not end by itself; each frame it survives adds one "tick", which makes the log size a
  // count of resumptions.
  Sequence forever() {
    for (;;) {
      note("tick");
      co_await nextFrame();
    }
  }
  Sequence waitFor(SequenceHandle other) {
    note("wait-begin");
    co_await other;
    note("wait-end");
  }
};

// The world is declared first because the initialiser of s uses it.
struct SequenceTest : ::testing::Test {
  World world;
  Stepper& s = world.createObject("s").addComponent<Stepper>();
};

TEST_F(SequenceTest, FirstStepRunsInsideTheStartCall) {
  s.startSequence(s.inner());
  EXPECT_EQ(s.log, (std::vector<std::string>{"inner-begin@0"}));
  world.step(kFrame);
  EXPECT_EQ(s.log.back(), "inner-end@1");
}

TEST_F(SequenceTest, LongWaitResumesOnTheRightFrameAt72Fps) {
  world.step(kFrame);  // started in frame 1, at t = 1/72
  s.startSequence(s.waitLong());
  int resumedAt = 0;
  // The bound ends the loop if the wait never finishes; resumedAt then stays 0 and the check fails
  // instead of hanging.
  for (int frame = 2; frame <= 8700 && resumedAt == 0; ++frame) {
    world.step(kFrame);
    if (s.log.size() == 2) resumedAt = frame;
  }
  // 120 s at 72 frames per second is 8640 frames after frame 1.
  EXPECT_EQ(resumedAt, 8641);
}

TEST_F(SequenceTest, NestedSequenceResumesItsParentWhenItEnds) {
  s.startSequence(s.outer());
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_EQ(s.log, (std::vector<std::string>{"outer-begin@0", "inner-begin@0", "inner-end@1",
                                             "outer-after-inner@1", "outer-end@2"}));
}

TEST_F(SequenceTest, AwaitingAStartedSequenceWaitsForItsEnd) {
  SequenceHandle inner = s.startSequence(s.inner());
  // Started second, yet it resumes in the very frame in which the sequence it waits for ends.
  s.startSequence(s.waitFor(inner));
  world.step(kFrame);
  EXPECT_EQ(s.log, (std::vector<std::string>{"inner-begin@0", "wait-begin@0", "inner-end@1",
                                             "wait-end@1"}));
}

TEST_F(SequenceTest, StopEndsOneOrAll) {
  SequenceHandle a = s.startSequence(s.forever());
  s.startSequence(s.forever());
  world.step(kFrame);
  // Two ticks on starting and two in the step make 4; with one sequence stopped, the next step
  // adds just 1.
  EXPECT_EQ(s.log.size(), 4u);
  s.stopSequence(a);
  EXPECT_FALSE(a.running());
  world.step(kFrame);
  EXPECT_EQ(s.log.size(), 5u);
  s.stopAllSequences();
  world.step(kFrame);
  EXPECT_EQ(s.log.size(), 5u);
  EXPECT_EQ(world.sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, DeactivationEndsSequencesButDisablingDoesNot) {
  s.startSequence(s.forever());
  s.setEnabled(false);
  world.step(kFrame);
  // One tick on starting and one while disabled: disabling the component leaves its sequence
  // running.
  EXPECT_EQ(s.log.size(), 2u);
  s.setEnabled(true);
  s.sceneObject().setActive(false);
  world.step(kFrame);
  EXPECT_EQ(s.log.size(), 2u);
  EXPECT_EQ(world.sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, DestroyingTheComponentEndsItsSequences) {
  s.startSequence(s.outer());
  world.destroyImmediate(s.sceneObject());
  // From here on only the world's count is read, since s refers to a destroyed component.
  world.step(kFrame);
  EXPECT_EQ(world.sequences().runningCount(), 0u);
}

}  // namespace
}  // namespace engine::test
