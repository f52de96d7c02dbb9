#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "recorder.h"

namespace engine::test {
namespace {

TEST(Ref, ReadsAsAbsentOnceTheObjectIsDestroyed) {
  World world;
  SceneObject& o = world.createObject("o");
  Ref<Recorder> r(o.addComponent<Recorder>());
  Ref<SceneObject> obj(o);
  Ref<Recorder> copy = r;
  ASSERT_TRUE(r);

  world.destroyImmediate(*r);
  EXPECT_FALSE(r);
  EXPECT_FALSE(copy);
  EXPECT_EQ(r.get(), nullptr);
  EXPECT_TRUE(obj);  // only the component went
  EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
  EXPECT_EQ(r, nullptr);
}

TEST(Destroy, DeferredImmediateAndDelayed) {
  World world;
  SceneObject& a = world.createObject("a");
  SceneObject& b = world.createObject("b");
  SceneObject& c = world.createObject("c");
  SceneObject& child = world.createObject("child", &c.transform());
  Ref<SceneObject> ra(a), rb(b), rc(c), rchild(child);

  world.destroy(a);
  world.destroy(c, 1.0f);
  EXPECT_TRUE(ra);  // still there until the end of the frame
  world.destroyImmediate(b);
  EXPECT_FALSE(rb);

  world.step(kFrame);
  EXPECT_FALSE(ra);
  EXPECT_TRUE(rc);

  for (int i = 0; i < 70; ++i) world.step(kFrame);  // 71 frames: just under 1 s
  EXPECT_TRUE(rc);
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rchild);  // children go with their parent
}

TEST(Destroy, DestroyingInsideAnUpdateIsSafe) {
  // A component that destroys another component and itself immediately while the frame walks
  // the per-frame list.
  struct Killer : Component {
    Ref<Component> victim;
    int updates = 0;
    void update() override {
      ++updates;
      if (victim) world().destroyImmediate(*victim);
      world().destroyImmediate(sceneObject());
    }
  };
  struct Counter : Component {
    int* count = nullptr;
    void update() override { ++*count; }
  };
  World world;
  int victimUpdates = 0;
  auto& killer = world.createObject("k").addComponent<Killer>();
  auto& victim = world.createObject("v").addComponent<Counter>();
  victim.count = &victimUpdates;
  killer.victim = victim;
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_EQ(victimUpdates, 0);
  EXPECT_EQ(world.objectCount(), 1u);  // the victim's object stays
}

TEST(Messages, ReachEveryComponentThatRegisteredTheName) {
  struct Receiver : Component {
    std::vector<std::string> got;
    Receiver() { onMessage("onResult", &Receiver::onResult); }
    void onResult(const std::string& s) { got.push_back(s); }
  };
  World world;
  SceneObject& o = world.createObject("o");
  auto& a = o.addComponent<Receiver>();
  auto& b = o.addComponent<Receiver>();
  o.sendMessage("onResult", std::string("hello"));
  o.sendMessage("nobodyListens", std::string("x"));  // no receiver: no error
  EXPECT_EQ(a.got, std::vector<std::string>{"hello"});
  EXPECT_EQ(b.got, std::vector<std::string>{"hello"});
}

TEST(Event, ListenersAddedOrRemovedWhileRaisedWaitForTheNextRaise) {
  Event<int> e;
  std::vector<int> calls;
  int second = 0;
  int first = e.addListener([&](int v) {
    calls.push_back(v);
    if (second == 0) second = e.addListener([&](int w) { calls.push_back(100 + w); });
  });
  e.invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  e.invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 102}));
  e.removeListener(first);
  e.invoke(3);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 102, 103}));
  EXPECT_EQ(e.listenerCount(), 1);
}

TEST(Logger, SwitchSilencesEveryLevelAndCaptureSeesLines) {
  World world;
  world.logger().removeStandardErrorSink();
  LogCapture capture(world.logger());
  world.logger().info("one");
  world.logger().setEnabled(false);
  world.logger().warning("dropped");
  world.logger().error("dropped");
  world.logger().setEnabled(true);
  world.logger().error("two");
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Info);
  EXPECT_TRUE(capture.contains("two"));
  EXPECT_FALSE(capture.containsSubstring("dropped"));
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

struct Marker : Component {
  int id = 0;
};

TEST(Lookup, SelfChildrenWithAndWithoutInactiveAndParents) {
  World world;
  SceneObject& root = world.createObject("root");
  SceneObject& a = world.createObject("a", &root.transform());
  SceneObject& hidden = world.createObject("hidden", &a.transform());
  SceneObject& b = world.createObject("b", &root.transform());
  a.addComponent<Marker>().id = 1;
  hidden.addComponent<Marker>().id = 2;
  b.addComponent<Marker>().id = 3;
  hidden.setActive(false);

  EXPECT_EQ(root.getComponent<Marker>(), nullptr);
  EXPECT_EQ(root.getComponentInChildren<Marker>()->id, 1);  // depth first: a before b
  std::vector<Marker*> active, all;
  root.getComponentsInChildren<Marker>(active);
  root.getComponentsInChildren<Marker>(all, true);
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[1]->id, 3);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1]->id, 2);  // a, then its child, then b
  EXPECT_EQ(hidden.getComponentInParent<Marker>()->id, 2);
  EXPECT_EQ(world.createObject("c", &hidden.transform()).getComponentInParent<Marker>()->id, 2);
  EXPECT_EQ(root.getComponentInParent<Marker>(), nullptr);
}

TEST(Objects, IdentityNamesAndHideFlags) {
  World world;
  SceneObject& a = world.createObject("a");
  SceneObject& b = world.createObject("a");
  EXPECT_NE(a.instanceId(), b.instanceId());
  a.setHideFlags(HideFlags::HideAndDontSave);
  EXPECT_TRUE(hasFlag(a.hideFlags(), HideFlags::DontSave));
  EXPECT_TRUE(hasFlag(a.hideFlags(), HideFlags::HideInHierarchy));
  EXPECT_EQ(a.tag(), "Untagged");
  EXPECT_EQ(a.layer(), 0);
  EXPECT_EQ(world.layers().nameToLayer("Room"), 8);
  EXPECT_EQ(world.layers().getMask({"Room", "Chakra"}), layerBit(8) | layerBit(9));
}

}  // namespace
}  // namespace engine::test
