/*
 * Checks how a renderer swaps its shared materials for instances of its own, and how long those
 * instances live. Asking for material() or materials() makes the copies and puts them in the
 * renderer's slots, where the shared getters then return them too. Another renderer can take over
 * such a list without copying it. An instance lives while its maker does or while another renderer
 * still has it in a slot. The tests watch this through Ref handles, which turn false once the
 * material is destroyed and do not keep it alive.
 */
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

// The members initialise in declaration order before the constructor body runs, so world has to
// come first; the body then names the material and assigns it.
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
  // The instance has replaced the original in the slot, so the shared getter no longer returns
  // &shared.
  EXPECT_EQ(renderer.sharedMaterial(), instance);

  instance->setColor(Color::red());
  EXPECT_EQ(shared.color(), Color::white());

  // A new shared material gets its own instance on the next access.
  renderer.setSharedMaterial(shared);
  // The first instance stays alive while its renderer does, so its address cannot be reused and
  // the pointer comparison below is sound.
  Material* second = renderer.material();
  EXPECT_NE(second, instance);
  EXPECT_EQ(second->name(), "Stone (Instance)");
}

TEST_F(MaterialInstanceTest, DestroyedWithTheRenderer) {
  Ref<Material> instance = renderer.material();
  // destroy() takes effect in the next step, so the instance is still there until then;
  // destroyImmediate() in other tests needs no step.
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
  // The clone starts with the original's instance in its slot. Since another renderer made that
  // one, material() gives the clone a copy instead of returning it.
  EXPECT_EQ(copy->sharedMaterial(), instance);
  Material* own = copy->material();
  EXPECT_NE(own, instance);
  Ref<Material> ownRef = own;
  // Destroys the component alone; its object stays.
  world.destroyImmediate(*copy);
  EXPECT_FALSE(ownRef);
  EXPECT_TRUE(instance->isAlive());
}

TEST(MaterialInstance, NoneWithoutASharedMaterial) {
  World world;
  MeshRenderer& r = meshObject(world, cubeMesh(world), "Bare", {});
  EXPECT_EQ(r.material(), nullptr);
}

// Per-slot material instances, and how long an instance lives when renderers share it.
class RendererMaterialsTest : public ::testing::Test {
 protected:
  // Makes a material that is not an instance. It uses world, which is therefore declared before
  // the two materials built with it.
  Material& named(const std::string& name) {
    Material& m = world.createAsset<Material>(world.service<Shaders>().find("Mindful/Lit"));
    m.setName(name);
    return m;
  }
  MeshRenderer& renderer(const std::string& name) {
    return meshObject(world, cubeMesh(world), name, {0, 0, 5});
  }

  World world;
  Material& stone = named("Stone");
  Material& moss = named("Moss");
};

TEST_F(RendererMaterialsTest, EverySlotGetsItsOwnInstance) {
  MeshRenderer& r = renderer("Rock");
  // Covers an empty slot, which has to stay null, and a repeated material.
  r.setSharedMaterials({stone, moss, nullptr, stone});
  const auto& own = r.materials();
  ASSERT_EQ(own.size(), 4u);
  EXPECT_EQ(own[0]->name(), "Stone (Instance)");
  EXPECT_EQ(own[1]->name(), "Moss (Instance)");
  EXPECT_EQ(own[2], nullptr);
  EXPECT_EQ(own[3]->name(), "Stone (Instance)");
  // A material in two slots gets an instance in each.
  EXPECT_NE(own[0], own[3]);
  for (std::size_t i : {0u, 1u, 3u}) EXPECT_TRUE(own[i]->isInstance());
  EXPECT_FALSE(stone.isInstance());

  // Made once: later calls, material() and the shared list all give the same instances.
  const std::vector<Ref<Material>> first = own;
  // first is a separate vector, so a later call that replaced an instance would show up as a
  // difference.
  EXPECT_EQ(r.materials(), first);
  EXPECT_EQ(r.material(), first[0].get());
  EXPECT_EQ(r.sharedMaterials(), first);

  first[1]->setColor(Color::red());
  EXPECT_EQ(moss.color(), Color::white());
}

// material() makes an instance for slot 0 alone; materials() then has to keep that one and add
// only the missing instance for slot 1.
TEST_F(RendererMaterialsTest, MaterialsExtendsTheInstanceOfSlotZero) {
  MeshRenderer& r = renderer("Rock");
  r.setSharedMaterials({stone, moss});
  Material* slot0 = r.material();
  EXPECT_EQ(r.materials()[0], slot0);
  EXPECT_NE(r.materials()[1], &moss);
}

TEST_F(RendererMaterialsTest, AnInstanceSharedByTwoRenderersLivesUntilTheLastIsDestroyed) {
  MeshRenderer& maker = renderer("Body");
  maker.setSharedMaterials({stone, moss});
  const std::vector<Ref<Material>> instances = maker.materials();
  // A clone renderer takes the other's list, as it is.
  MeshRenderer& clone = renderer("Clone");
  // Assigning a list makes no instances, so both renderers now hold the same two materials.
  clone.setSharedMaterials(maker.sharedMaterials());

  world.destroy(maker.sceneObject());
  world.step(kFrame);
  for (const auto& m : instances) EXPECT_TRUE(m);
  // The clone's slots still hold the same instances after the renderer that made them is gone.
  EXPECT_EQ(clone.sharedMaterials(), instances);

  world.destroy(clone.sceneObject());
  world.step(kFrame);
  for (const auto& m : instances) EXPECT_FALSE(m);
  EXPECT_TRUE(stone.isAlive());
  EXPECT_TRUE(moss.isAlive());
}

TEST_F(RendererMaterialsTest, TheLastUserDroppingAnInstanceFreesIt) {
  MeshRenderer& maker = renderer("Body");
  maker.setSharedMaterial(stone);
  Ref<Material> instance = maker.material();
  MeshRenderer& clone = renderer("Clone");
  clone.setSharedMaterial(instance);
  world.destroyImmediate(maker);
  EXPECT_TRUE(instance);
  // Replacing the slot's material is enough to free the instance, at once and without a step,
  // because its maker is already destroyed.
  clone.setSharedMaterial(moss);
  EXPECT_FALSE(instance);
}

TEST_F(RendererMaterialsTest, TheMakerKeepsItsInstanceWhileItLives) {
  MeshRenderer& r = renderer("Rock");
  r.setSharedMaterial(stone);
  Ref<Material> instance = r.material();
  // Swapped out and back, as a highlight does.
  r.setSharedMaterial(moss);
  // No slot holds the instance now; it survives because its maker is still alive.
  EXPECT_TRUE(instance);
  r.setSharedMaterial(instance);
  // The maker recognises its own instance and returns it, not an instance of an instance.
  EXPECT_EQ(r.material(), instance.get());
  world.destroyImmediate(r);
  EXPECT_FALSE(instance);
}

TEST_F(RendererMaterialsTest, ACloneThatAsksForItsOwnInstancesGetsCopiesOfTheOthers) {
  MeshRenderer& maker = renderer("Body");
  maker.setSharedMaterials({stone, moss});
  const std::vector<Ref<Material>> makers = maker.materials();
  // Set on the maker's instance and not on stone, so finding the value in the clone's copy shows
  // that the copy was made from the instance.
  makers[0]->setFloat("_DoClipping", 1);
  MeshRenderer& clone = renderer("Clone");
  clone.setSharedMaterials(maker.sharedMaterials());
  const std::vector<Ref<Material>> clones = clone.materials();
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(clones[i], makers[i]);
    EXPECT_TRUE(makers[i]);
  }
  EXPECT_EQ(clones[0]->getFloat("_DoClipping"), 1.0f);
  // The clone's own copies go with the clone; the maker's stay with the maker.
  world.destroyImmediate(clone);
  // Both renderers had their own pair by then, so destroying one affects only its two.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(clones[i]);
    EXPECT_TRUE(makers[i]);
  }
}

TEST_F(RendererMaterialsTest, CopiesOfARendererShareItsInstancesUntilTheyMakeTheirOwn) {
  MeshRenderer& r = renderer("Rock");
  r.setSharedMaterial(stone);
  Ref<Material> instance = r.material();
  SceneObject& copy = world.instantiate(r.sceneObject());
  // The copy never asked for material(), so it still uses the original's instance and becomes its
  // last user.
  world.destroyImmediate(r.sceneObject());
  EXPECT_TRUE(instance);
  EXPECT_EQ(copy.getComponent<MeshRenderer>()->sharedMaterial(), instance.get());
  world.destroyImmediate(copy);
  EXPECT_FALSE(instance);
}

TEST_F(RendererMaterialsTest, SetMaterialsSetsTheSlots) {
  MeshRenderer& r = renderer("Rock");
  // setMaterials stores the given materials as they are. The checks read sharedMaterials(),
  // because materials() could put instances in the slots.
  r.setMaterials({moss, stone});
  ASSERT_EQ(r.sharedMaterials().size(), 2u);
  EXPECT_EQ(r.sharedMaterials()[0], &moss);
  EXPECT_EQ(r.sharedMaterials()[1], &stone);
}

TEST_F(RendererMaterialsTest, ARendererThatNeverWokeStillLetsGoOfItsInstances) {
  MeshRenderer& maker = renderer("Body");
  maker.setSharedMaterial(stone);
  Ref<Material> instance = maker.material();
  SceneObject& sleeper = world.createObject("Sleeper");
  // Deactivated before the renderer is added, so that the renderer never wakes. Its use of the
  // instance still has to be counted and given up.
  sleeper.setActive(false);
  sleeper.addComponent<MeshRenderer>().setSharedMaterial(instance);
  // Leaves the sleeper as the only user; the instance has to go when the sleeper is destroyed in
  // the next step.
  world.destroyImmediate(maker);
  world.destroy(sleeper);
  world.step(kFrame);
  EXPECT_FALSE(instance);
}

}  // namespace
}  // namespace engine::test
