/*
 * Pins how references behave once their object is destroyed: they read as absent, yet keep an
 * identity that hashed and ordered containers go on using as a key. The reference tests use
 * destroyImmediate, so the absence shows on the next line without stepping a frame. The last test
 * covers object ids, flag bits and layer masks.
 */
#include "engine/core/object.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "recorder.h"

namespace engine::test {
namespace {

TEST(Ref, ReadsAsAbsentOnceTheObjectIsDestroyed) {
  World world;
  SceneObject& o = world.createObject("o");
  Ref<Recorder> r(o.addComponent<Recorder>());
  Ref<SceneObject> obj(o);
  // Copied before the destruction, to show that a copy goes absent together with the reference it
  // was made from.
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

TEST(Ref, KeysHashedAndOrderedContainersByIdentityThatOutlivesTheObject) {
  World world;
  SceneObject& a = world.createObject("a");
  SceneObject& b = world.createObject("b");
  SceneObject& c = world.createObject("c");
  const Ref<SceneObject> ra(a), rb(b), rc(c);
  // Filled out of creation order, so the ordered containers have to sort by identity for the 1, 2,
  // 3 check below to hold.
  std::unordered_map<Ref<SceneObject>, int> hashed{{rc, 3}, {ra, 1}, {rb, 2}};
  std::unordered_set<Ref<SceneObject>> seen{ra, rb, rc};
  std::map<Ref<SceneObject>, int> ordered{{rc, 3}, {ra, 1}, {rb, 2}};
  std::set<Ref<SceneObject>> sorted{rb, rc, ra};

  world.destroyImmediate(a);
  world.destroyImmediate(c);
  ASSERT_FALSE(ra);
  // Destroyed keys stay distinct and findable, under references made before the destruction.
  const Ref<SceneObject> againA = ra;
  ASSERT_NE(hashed.find(againA), hashed.end());
  EXPECT_EQ(hashed.find(againA)->second, 1);
  EXPECT_FALSE(hashed.find(againA)->first);  // reads as absent
  EXPECT_EQ(hashed.at(rc), 3);
  EXPECT_EQ(hashed.at(Ref<SceneObject>(b)), 2);  // a new reference to a live key
  // An empty reference is a key of its own: ra and rc read as absent too, but it must not find
  // either of them.
  EXPECT_EQ(hashed.count(Ref<SceneObject>()), 0u);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.count(ra) + seen.count(rc), 2u);
  EXPECT_EQ(ordered.at(ra), 1);
  EXPECT_EQ(ordered.at(rc), 3);
  EXPECT_EQ(sorted.count(rc), 1u);
  // Erasing a destroyed key removes that key alone.
  seen.erase(ra);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.count(rc), 1u);
  sorted.erase(rc);
  EXPECT_EQ(sorted.size(), 2u);
  EXPECT_EQ(sorted.count(ra), 1u);

  // Ordered by creation; identity is kept, and references compare as before (absent is absent).
  std::vector<int> order;
  for (const auto& [key, value] : ordered) order.push_back(value);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ra.instanceId(), againA.instanceId());
  EXPECT_NE(ra.instanceId(), rc.instanceId());
  // The == operator compares what the references read as, so two destroyed ones are equal.
  // std::equal_to compares identity instead; if it followed ==, a hashed container could take ra
  // and rc for one key.
  EXPECT_EQ(ra, rc);
  EXPECT_FALSE(std::equal_to<Ref<SceneObject>>{}(ra, rc));
}

TEST(Objects, IdentityNamesAndHideFlags) {
  World world;
  SceneObject& a = world.createObject("a");
  // The same name on purpose: names may repeat, ids may not.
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
