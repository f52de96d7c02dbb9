#include "engine/core/scene_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine::test {
namespace {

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

}  // namespace
}  // namespace engine::test
