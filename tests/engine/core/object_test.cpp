#include "engine/core/object.h"

#include <gtest/gtest.h>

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
