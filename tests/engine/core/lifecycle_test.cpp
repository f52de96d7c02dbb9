#include <gtest/gtest.h>

#include "recorder.h"

namespace engine::test {
namespace {

using Entries = std::vector<std::string>;

TEST(Lifecycle, OrderFromCreationToDestruction) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  SceneObject& o = world.createObject("o");
  o.addComponent<Recorder>(j, "a");
  EXPECT_EQ(j.entries, (Entries{"a:awake", "a:enable"}));

  j.clear();
  world.step(kFrame);  // 1/72 s: no physics step yet (0.02 s)
  EXPECT_EQ(j.entries, (Entries{"a:start", "a:update", "a:late"}));

  j.clear();
  world.step(kFrame);  // accumulated 2/72 s > 0.02 s: one physics step first
  EXPECT_EQ(j.entries, (Entries{"a:fixed", "a:update", "a:late"}));

  j.clear();
  o.getComponent<Recorder>()->setEnabled(false);
  world.step(kFrame);
  o.getComponent<Recorder>()->setEnabled(true);
  EXPECT_EQ(j.entries, (Entries{"a:disable", "a:enable"}));

  j.clear();
  world.destroy(o);
  EXPECT_TRUE(j.entries.empty());  // deferred to the end of the frame
  world.step(kFrame);
  ASSERT_GE(j.entries.size(), 2u);
  EXPECT_EQ((Entries{j.entries.end() - 2, j.entries.end()}), (Entries{"a:disable", "a:destroy"}));
}

TEST(Lifecycle, InactiveObjectWaitsForActivation) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  SceneObject* o = nullptr;
  {
    World::BuildScope scope(world);
    o = &world.createObject("o");
    o->addComponent<Recorder>(j, "a");
    o->setActive(false);
  }
  world.step(kFrame);
  EXPECT_TRUE(j.entries.empty());

  o->setActive(true);
  EXPECT_EQ(j.entries, (Entries{"a:awake", "a:enable"}));
  j.clear();
  world.step(kFrame);
  EXPECT_EQ(j.entries, (Entries{"a:start", "a:update", "a:late"}));

  j.clear();
  o->setActive(false);
  world.step(kFrame);
  EXPECT_EQ(j.entries, (Entries{"a:disable"}));
}

TEST(Lifecycle, ComponentDisabledAtCreationIsCreatedButNotEnabledOrStarted) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  Recorder* r = nullptr;
  {
    World::BuildScope scope(world);
    r = &world.createObject("o").addComponent<Recorder>(j, "a");
    r->setEnabled(false);
  }
  EXPECT_EQ(j.entries, (Entries{"a:awake"}));
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_EQ(j.entries, (Entries{"a:awake"}));

  r->setEnabled(true);
  world.step(kFrame);
  EXPECT_EQ(j.entries, (Entries{"a:awake", "a:enable", "a:start", "a:update", "a:late"}));
}

TEST(Lifecycle, ChildOfInactiveParentFollowsTheParent) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  SceneObject& parent = world.createObject("p");
  parent.setActive(false);
  SceneObject& child = world.createObject("c", &parent.transform());
  child.addComponent<Recorder>(j, "c");
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(j.entries.empty());
  parent.setActive(true);
  EXPECT_TRUE(child.activeInHierarchy());
  EXPECT_EQ(j.entries, (Entries{"c:awake", "c:enable"}));
}

TEST(Lifecycle, PerFrameCallsFollowCreationOrderAndSkipDisabled) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  SceneObject& o = world.createObject("o");
  o.addComponent<Recorder>(j, "a");
  auto& b = o.addComponent<Recorder>(j, "b");
  world.createObject("p").addComponent<Recorder>(j, "c");
  world.step(kFrame);
  b.setEnabled(false);
  j.clear();
  world.step(kFrame);  // one physics step falls into this frame
  EXPECT_EQ(j.entries, (Entries{"a:fixed", "c:fixed", "a:update", "c:update", "a:late", "c:late"}));
}

TEST(Lifecycle, ReparentingNotifiesTheMovedHierarchy) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  SceneObject& a = world.createObject("a");
  SceneObject& b = world.createObject("b");
  SceneObject& c = world.createObject("c", &b.transform());
  b.addComponent<Recorder>(j, "b");
  c.addComponent<Recorder>(j, "c");
  a.addComponent<Recorder>(j, "a");
  j.clear();
  b.transform().setParent(&a.transform());
  EXPECT_EQ(j.entries, (Entries{"b:parent", "c:parent"}));
}

}  // namespace
}  // namespace engine::test
