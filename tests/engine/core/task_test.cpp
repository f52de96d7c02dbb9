/*
 * Checks coroutine tasks that wait on a service answering some frames later. A task runs at once
 * up to its first unfinished await, and resumes in the frame in which the service sets the result.
 * Asker chains two requests inside a nested task; the other tests destroy the component, join
 * several tasks or drop the request while a task is waiting.
 */
#include <gtest/gtest.h>

#include "recorder.h"
#include "tests/support/frame_stepper.h"

namespace engine::test {
namespace {

// A service that answers with a task completed a number of frames later.
struct SlowService : System {
  explicit SlowService(World& w) : world(w) {}
  World& world;
  struct Pending {
    TaskSource<int> source;
    int framesLeft;
    int value;
  };
  std::vector<Pending> pending;

  Task<int> ask(int value, int frames) {
    pending.push_back({TaskSource<int>(world.mainThread()), frames, value});
    return pending.back().source.task();
  }
  void sampleInput() override {
    for (auto& p : pending) {
      // Answered entries stay in the list and count on below zero, so each is answered once.
      if (--p.framesLeft == 0) p.source.setResult(p.value);
    }
  }
};

class Asker : public Component {
 public:
  std::vector<std::string> log;
  // Asked in frame 0 with a delay of 1, the first answer comes in frame 1. The second request
  // starts there with a delay of 2 and is answered in frame 3, giving 21 + 21 = 42.
  Task<int> twice(int v) {
    int a = co_await world().service<SlowService>().ask(v, 1);
    log.push_back("first@" + std::to_string(world().time().frameCount()));
    int b = co_await world().service<SlowService>().ask(v, 2);
    log.push_back("second@" + std::to_string(world().time().frameCount()));
    co_return a + b;
  }
  Task<void> run() {
    log.push_back("run");
    int sum = co_await twice(21);
    log.push_back("sum=" + std::to_string(sum));
  }
};

TEST(Task, RunsAtOnceAndResumesInLaterFramesOnTheMainThread) {
  World world;
  auto& asker = world.createObject("a").addComponent<Asker>();
  Task<void> t = asker.run();
  EXPECT_EQ(asker.log, std::vector<std::string>{"run"});
  EXPECT_FALSE(t.isCompleted());
  test_support::stepFrames(world, 4);
  EXPECT_EQ(asker.log, (std::vector<std::string>{"run", "first@1", "second@3", "sum=42"}));
  EXPECT_TRUE(t.isCompleted());
}

// Only the first request is ever made. Had the task resumed after the destruction, it would have
// asked a second time and left two entries in pending.
TEST(Task, StopsInsteadOfResumingOnceItsComponentIsDestroyed) {
  World world;
  auto& asker = world.createObject("a").addComponent<Asker>();
  (void)asker.run();  // fire and forget
  world.destroyImmediate(asker.sceneObject());
  test_support::stepFrames(world, 4);
  // Nothing ran after the destroy, and ASan sees no leaked frame.
  EXPECT_EQ(world.service<SlowService>().pending.size(), 1u);
}

// Turns a Task<int> into the Task<void> that whenAll is given, dropping the value.
Task<void> wrap(Task<int> t) { (void)co_await t; }

TEST(Task, WhenAllCompletesAfterTheLastOne) {
  World world;
  auto& svc = world.service<SlowService>();
  std::vector<Task<void>> tasks;
  // The first task takes longest, 3 frames against 1, so finishing the last in the list must not
  // complete the whole.
  tasks.push_back(wrap(svc.ask(1, 3)));
  tasks.push_back(wrap(svc.ask(2, 1)));
  Task<void> all = whenAll(std::move(tasks));
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_FALSE(all.isCompleted());
  world.step(kFrame);
  EXPECT_TRUE(all.isCompleted());
}

TEST(Task, AbandonedSourceFreesItsWaiters) {
  World world;
  auto& asker = world.createObject("a").addComponent<Asker>();
  Task<void> t = asker.run();
  world.service<SlowService>().pending.clear();  // the service drops the request
  world.step(kFrame);
  // Dropping the source does not complete the waiting task: it stays unfinished, with no result
  // made up for it.
  EXPECT_FALSE(t.isCompleted());
}

}  // namespace
}  // namespace engine::test
