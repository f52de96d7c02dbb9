#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

class MaterialInstanceTest : public ::testing::Test {
 protected:
  MaterialInstanceTest() {
    shared.setName("Stone");
    renderer.setSharedMaterial(shared);
  }
  World world;
  Material& shared = world.createAsset<Material>(world.service<Shaders>().find("Mindful/Lit"));
  MeshRenderer& renderer = meshObject(world, cubeMesh(world), "Rock", {0, 0, 5});
};

TEST_F(MaterialInstanceTest, MadeOnceOnFirstAccessAndThenShared) {
  EXPECT_EQ(renderer.sharedMaterial(), &shared);
  Material* instance = renderer.material();
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(instance, &shared);
  EXPECT_EQ(instance->name(), "Stone (Instance)");
  EXPECT_EQ(renderer.material(), instance);
  EXPECT_EQ(renderer.sharedMaterial(), instance);

  instance->setColor(Color::red());
  EXPECT_EQ(shared.color(), Color::white());

  // A new shared material gets its own instance on the next access.
  renderer.setSharedMaterial(shared);
  Material* second = renderer.material();
  EXPECT_NE(second, instance);
  EXPECT_EQ(second->name(), "Stone (Instance)");
}

TEST_F(MaterialInstanceTest, DestroyedWithTheRenderer) {
  Ref<Material> instance = renderer.material();
  world.destroy(renderer.sceneObject());
  EXPECT_TRUE(instance);
  world.step(kFrame);
  EXPECT_FALSE(instance);
  EXPECT_TRUE(shared.isAlive());
}

TEST_F(MaterialInstanceTest, CopiesOfTheRendererMakeTheirOwn) {
  Material* instance = renderer.material();
  SceneObject& clone = world.instantiate(renderer.sceneObject());
  auto* copy = clone.getComponent<MeshRenderer>();
  EXPECT_EQ(copy->sharedMaterial(), instance);
  Material* own = copy->material();
  EXPECT_NE(own, instance);
  Ref<Material> ownRef = own;
  world.destroyImmediate(*copy);
  EXPECT_FALSE(ownRef);
  EXPECT_TRUE(instance->isAlive());
}

TEST(MaterialInstance, NoneWithoutASharedMaterial) {
  World world;
  MeshRenderer& r = meshObject(world, cubeMesh(world), "Bare", {});
  EXPECT_EQ(r.material(), nullptr);
}

}  // namespace
}  // namespace engine::test
