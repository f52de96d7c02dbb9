/*
 * Checks that a scene load asked for by name waits for the end of the frame, then tears down the
 * old scene and builds the new one from its registered callback. Visitor counts its start calls in
 * a static, which has to carry over, while Recorder journals the teardown.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace engine::test {
namespace {

class Visitor : public Component {
 public:
  static int visits;  // survives scene loads, as statics do
  Ref<Component> self;

 protected:
  void start() override { ++visits; }
};
int Visitor::visits = 0;

TEST(Scenes, LoadHappensAtTheEndOfTheFrameAndStaticStateSurvives) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  world.scenes().addScene("first", [&](World& w) {
    w.createObject("a").addComponent<Visitor>();
    w.createObject("r").addComponent<Recorder>(j, "first");
  });
  world.scenes().addScene("second", [&](World& w) { w.createObject("b").addComponent<Visitor>(); });
  // A static keeps its count between tests in one process, so it starts from zero here.
  Visitor::visits = 0;

  world.loadSceneNow(0);
  world.step(kFrame);
  EXPECT_EQ(Visitor::visits, 1);
  Ref<SceneObject> a(world.find("a"));

  EXPECT_TRUE(world.scenes().loadScene("second"));
  EXPECT_TRUE(a);  // still here until the frame ends
  world.step(kFrame);
  EXPECT_FALSE(a);
  EXPECT_EQ(world.scenes().activeSceneIndex(), 1);
  EXPECT_NE(world.find("b"), nullptr);
  EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "first:destroy"), 1);

  // The second scene was built at the end of the previous frame, so its start call falls into this
  // one.
  world.step(kFrame);
  EXPECT_EQ(Visitor::visits, 2);
  // Only indices 0 and 1 are registered; an unknown index or name is refused with false.
  EXPECT_FALSE(world.scenes().loadScene(7));
  EXPECT_FALSE(world.scenes().loadScene("nowhere"));
}

}  // namespace
}  // namespace engine::test
