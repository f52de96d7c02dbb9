#include <gtest/gtest.h>

#include "recorder.h"

namespace engine::test {
namespace {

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

}  // namespace
}  // namespace engine::test
