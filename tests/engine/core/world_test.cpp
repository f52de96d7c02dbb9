// The world: the callbacks from creation to destruction, copies of objects, destruction at
// the end of the frame or later, services hooked into the frame, and the platform it is made with.
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_map>

#include "recorder.h"
#include "tests/support/frame_stepper.h"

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

class Linked : public Component {
 public:
  Ref<Transform> inner;    // points into the template's own hierarchy
  Ref<SceneObject> outer;  // points at a scene object outside it
  std::vector<Ref<Linked>> peers;
  float value = 0;
  bool awokeWithInner = false;

 protected:
  void awake() override { awokeWithInner = static_cast<bool>(inner); }
};

TEST(Instantiate, RemapsInnerReferencesAndKeepsOuterOnes) {
  World world;
  SceneObject& outside = world.createObject("outside");
  SceneObject& tmpl = world.createTemplate("Laser");
  SceneObject& tip = world.createObject("tip", &tmpl.transform());
  auto& link = tmpl.addComponent<Linked>();
  auto& tipLink = tip.addComponent<Linked>();
  link.inner = tip.transform();
  link.outer = outside;
  link.value = 2.5f;
  link.peers = {Ref<Linked>(tipLink), Ref<Linked>(link)};
  tip.transform().setLocalPosition({0, 0, 3});

  SceneObject& parent = world.createObject("parent");
  parent.transform().setPosition({1, 0, 0});
  SceneObject& copy = world.instantiate(tmpl, &parent.transform());

  EXPECT_EQ(copy.name(), "Laser(Clone)");
  EXPECT_EQ(copy.transform().childCount(), 1);
  auto* copyLink = copy.getComponent<Linked>();
  ASSERT_NE(copyLink, nullptr);
  EXPECT_NE(copyLink, &link);
  EXPECT_EQ(copyLink->inner.get(), copy.transform().getChild(0));
  EXPECT_EQ(copyLink->outer.get(), &outside);
  EXPECT_FLOAT_EQ(copyLink->value, 2.5f);
  ASSERT_EQ(copyLink->peers.size(), 2u);
  EXPECT_EQ(copyLink->peers[0].get(),
            copy.transform().getChild(0)->sceneObject().getComponent<Linked>());
  EXPECT_EQ(copyLink->peers[1].get(), copyLink);
  EXPECT_TRUE(copyLink->awokeWithInner);  // created inside the call, references already in place
  EXPECT_EQ(copy.transform().getChild(0)->position().z, 3.0f);
  EXPECT_EQ(copy.transform().position().x, 1.0f);
  // The template itself is untouched and never runs.
  EXPECT_EQ(link.inner.get(), &tip.transform());
  EXPECT_FALSE(link.awokeWithInner);
}

TEST(Instantiate, ContainersKeyedByReferencesIntoTheCopyFindTheCopies) {
  struct Keyed : Component {
    std::unordered_map<Ref<Transform>, int> hashed;
    std::map<Ref<Transform>, int> ordered;
    std::set<Ref<Transform>> seen;
  };
  World world;
  SceneObject& tmpl = world.createTemplate("T");
  std::vector<Transform*> parts;
  for (int i = 0; i < 8; ++i)
    parts.push_back(&world.createObject("p", &tmpl.transform()).transform());
  // Made after its parts, and keyed in another order than the hierarchy's.
  SceneObject& late = world.createObject("late", parts[3]);
  parts.push_back(&late.transform());
  auto& keyed = tmpl.addComponent<Keyed>();
  for (int i = 8; i >= 0; --i) {
    keyed.hashed[parts[static_cast<std::size_t>(i)]] = i;
    keyed.ordered[parts[static_cast<std::size_t>(i)]] = i;
    keyed.seen.insert(parts[static_cast<std::size_t>(i)]);
  }
  SceneObject& copy = world.instantiate(tmpl);
  const Keyed& k = *copy.getComponent<Keyed>();
  std::vector<Transform*> copied;
  for (int i = 0; i < 8; ++i) copied.push_back(copy.transform().getChild(i));
  copied.push_back(copied[3]->getChild(0));
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const Ref<Transform> key(copied[static_cast<std::size_t>(i)]);
    ASSERT_EQ(k.hashed.count(key), 1u);
    EXPECT_EQ(k.hashed.at(key), i);
    ASSERT_EQ(k.ordered.count(key), 1u);
    EXPECT_EQ(k.ordered.at(key), i);
    EXPECT_EQ(k.seen.count(key), 1u);
  }
}

TEST(Instantiate, CopyOfALiveObjectRunsItsCallbacksInsideTheCall) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  SceneObject& original = world.createObject("orig");
  original.addComponent<Recorder>(j, "r");
  original.transform().setPosition({4, 5, 6});
  j.clear();
  SceneObject& copy = world.instantiate(original, Vector3{1, 2, 3}, Quaternion::identity());
  EXPECT_EQ(j.entries, (std::vector<std::string>{"r:awake", "r:enable"}));
  EXPECT_EQ(copy.transform().position(), (Vector3{1, 2, 3}));
  world.step(kFrame);
  // Both the original and the copy start and update.
  EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "r:start"), 2);
}

TEST(Instantiate, InsideABuildersScopeTheCopyIsCreatedInsideTheCall) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  SceneObject& tmpl = world.createTemplate("T");
  world.createObject("part", &tmpl.transform()).addComponent<Recorder>(j, "part");
  tmpl.addComponent<Recorder>(j, "t");
  {
    World::BuildScope scope(world);
    world.createObject("before").addComponent<Recorder>(j, "before");
    SceneObject& copy = world.instantiate(tmpl, Vector3{1, 2, 3}, Quaternion::identity());
    // The copy's own callbacks, root first; the builder's other objects still wait.
    EXPECT_EQ(j.entries, (Entries{"t:awake", "t:enable", "part:awake", "part:enable"}));
    j.clear();
    world.instantiate(tmpl);
    EXPECT_EQ(j.entries, (Entries{"t:awake", "t:enable", "part:awake", "part:enable"}));
    j.clear();
    // A copy the builder switches off inside the scope is told so at once.
    copy.setActive(false);
    EXPECT_EQ(j.entries, (Entries{"t:disable", "part:disable"}));
    j.clear();
  }
  EXPECT_EQ(j.entries, (Entries{"before:awake", "before:enable"}));
}

TEST(Lifecycle, AnObjectSwitchedOnInsideAScopeIsCreatedAtItsEnd) {
  Journal j;  // declared first: the world's teardown still writes to it
  World world;
  SceneObject& o = world.createObject("o");
  o.setActive(false);
  o.addComponent<Recorder>(j, "a");
  {
    World::BuildScope scope(world);
    o.setActive(true);
    EXPECT_TRUE(j.entries.empty());
  }
  EXPECT_EQ(j.entries, (Entries{"a:awake", "a:enable"}));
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

  test_support::stepFrames(world, 70);  // 71 frames: just under 1 s
  EXPECT_TRUE(rc);
  world.step(kFrame);
  world.step(kFrame);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rchild);  // children go with their parent
}

TEST(Destroy, ADelayedDestroyHasTheToleranceOfTimedWaits) {
  World world;
  // Three frames of 1/72 s add up (in double time) to a hair less than the float 3/72.
  const float delay = 3.0f * kFrame;
  ASSERT_LT(3.0 * static_cast<double>(kFrame), static_cast<double>(delay));
  Ref<SceneObject> onTime(world.createObject("onTime"));
  Ref<SceneObject> later(world.createObject("later"));
  world.destroy(*onTime, delay);
  world.destroy(*later, delay + 1e-5f);  // past the tolerance: the next frame
  test_support::stepFrames(world, 3);
  EXPECT_FALSE(onTime);
  EXPECT_TRUE(later);
  world.step(kFrame);
  EXPECT_FALSE(later);
}

TEST(Destroy, DestroysAskedForByDestructionCallbacksAreCarriedOutInTheSameEndOfFrame) {
  struct Chain : Component {
    Ref<SceneObject> next;
    float delay = 0;
    void onDestroy() override {
      if (next) world().destroy(*next, delay);
    }
  };
  World world;
  SceneObject& a = world.createObject("a");
  SceneObject& b = world.createObject("b");
  SceneObject& c = world.createObject("c");
  SceneObject& d = world.createObject("d");
  auto& ca = a.addComponent<Chain>();
  ca.next = b;
  b.addComponent<Chain>().next = c;
  auto& cc = c.addComponent<Chain>();
  cc.next = d;
  cc.delay = 0.5f;  // a delayed one still waits
  const Ref<SceneObject> ra(a), rb(b), rc(c), rd(d);
  world.destroy(a);
  world.step(kFrame);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rc);
  EXPECT_TRUE(rd);
  test_support::stepSeconds(world, 0.5f);
  EXPECT_FALSE(rd);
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

struct Trace {
  explicit Trace(World&) {}
  std::vector<std::string> calls;
};

struct EarlySystem : System {
  explicit EarlySystem(World& w) : trace(w.service<Trace>()) {}
  Trace& trace;
  int order() const override { return -10; }
  void fixedStep(float) override { trace.calls.push_back("early:fixed"); }
  void sampleInput() override { trace.calls.push_back("early:input"); }
  void render() override { trace.calls.push_back("early:render"); }
};
struct LateSystem : System {
  explicit LateSystem(World& w) : trace(w.service<Trace>()) {}
  Trace& trace;
  int order() const override { return 10; }
  void sampleInput() override { trace.calls.push_back("late:input"); }
  void endOfFrame() override { trace.calls.push_back("late:end"); }
};

TEST(Services, AreCreatedOnceAndHookIntoTheFrameInOrder) {
  World world;
  auto& late = world.service<LateSystem>();
  auto& early = world.service<EarlySystem>();
  EXPECT_EQ(&world.service<LateSystem>(), &late);
  EXPECT_EQ(world.findService<EarlySystem>(), &early);
  world.step(0.02f);
  EXPECT_EQ(world.service<Trace>().calls,
            (std::vector<std::string>{"early:fixed", "early:input", "late:input", "early:render",
                                      "late:end"}));
}

TEST(Platform, TheDefaultWorldHasNoDevicesAndNoData) {
  World world;
  EXPECT_EQ(world.platform().audio, AudioBackend::Null);
  EXPECT_EQ(world.platform().drawing, DrawingBackend::Null);
  EXPECT_TRUE(world.platform().dataPath.empty());
  EXPECT_TRUE(world.application().streamingAssetsPath().empty());
}

TEST(Platform, TheDataRootHoldsTheStreamingAssets) {
  Platform platform;
  platform.audio = AudioBackend::Sdl;
  platform.drawing = DrawingBackend::Gl;
  platform.dataPath = "/opt/mindful/share/mindful";
  World world(platform);
  EXPECT_EQ(world.platform().audio, AudioBackend::Sdl);
  EXPECT_EQ(world.platform().drawing, DrawingBackend::Gl);
  EXPECT_EQ(world.application().streamingAssetsPath(),
            "/opt/mindful/share/mindful/StreamingAssets");
}

}  // namespace
}  // namespace engine::test
