// The sky switch: Q to the previous material, E to the next, both wrapping; Q then E when both go
// down in one frame.
#include "exercises/demo/material_switch.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "tests/support/log_capture.h"

namespace {

using engine::Key;

constexpr float kFrame = 1.0f / 72.0f;

class MaterialSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      // All three share one shader, so the tests tell them apart by address, through material(i),
      // and not by look.
      auto& m = world.createAsset<engine::Material>(
          world.service<engine::Shaders>().find("Mindful/Skybox"));
      m.setName("Sky " + std::to_string(i));
      skies.materials.emplace_back(m);
    }
  }

  // Presses the keys for one frame, then lets go.
  void press(std::initializer_list<Key> keys) {
    // Every key goes down before the single step, so the switch meets them all in the same frame,
    // whatever their order in the list. The second step runs with the keys up, which makes the
    // next press() of the same key a new press.
    for (Key k : keys) feed().setKey(k, true);
    world.step(kFrame);
    for (Key k : keys) feed().setKey(k, false);
    world.step(kFrame);
  }
  engine::InputFeed& feed() { return world.service<engine::Input>().feed(); }
  engine::Material* sky() { return world.service<engine::RenderSettings>().skybox(); }
  engine::Material* material(int i) { return skies.materials[static_cast<std::size_t>(i)].get(); }

  // Declared before skies, whose initializer creates its object in this world; members are built
  // in declaration order, so the two must not be swapped.
  test_support::QuietWorld world;
  MaterialSwitch& skies = world.createObject("Skies").addComponent<MaterialSwitch>();
};

TEST_F(MaterialSwitchTest, QAndEStepThroughTheMaterialsWrappingBothWays) {
  // The index starts at 0, so one step back wraps to the last of the three, 2, and the step
  // forward after it wraps to 0 again.
  press({Key::Q});  // 0 -> 2
  EXPECT_EQ(skies.currentMatIndex, 2);
  EXPECT_EQ(sky(), material(2));
  press({Key::E});  // 2 -> 0
  EXPECT_EQ(skies.currentMatIndex, 0);
  EXPECT_EQ(sky(), material(0));
  press({Key::E});
  EXPECT_EQ(sky(), material(1));
  press({Key::Q});
  EXPECT_EQ(sky(), material(0));
}

TEST_F(MaterialSwitchTest, QAndEInOneFrameEndWhereTheyStartedHavingSetTheSkyTwice) {
  press({Key::E});
  world.service<engine::RenderSettings>().setSkybox(nullptr);  // to see that it was set again
  // From index 1, Q steps to 0 and E back to 1. The index alone would look the same had nothing
  // happened; the sky, cleared just before, shows that the material was set again.
  press({Key::Q, Key::E});
  EXPECT_EQ(skies.currentMatIndex, 1);
  EXPECT_EQ(sky(), material(1));
}

TEST_F(MaterialSwitchTest, HoldingAKeyCountsOnce) {
  feed().setKey(Key::E, true);
  for (int i = 0; i < 10; ++i) world.step(kFrame);
  EXPECT_EQ(skies.currentMatIndex, 1);
}

TEST_F(MaterialSwitchTest, WithoutMaterialsNothingChanges) {
  skies.materials.clear();
  // A material outside the list marks the sky: if a key press set anything, even null, the pointer
  // compared at the end would differ.
  auto& keep =
      world.createAsset<engine::Material>(world.service<engine::Shaders>().find("Mindful/Skybox"));
  world.service<engine::RenderSettings>().setSkybox(keep);
  press({Key::Q});
  press({Key::E});
  press({Key::Q, Key::E});
  EXPECT_EQ(skies.currentMatIndex, 0);
  EXPECT_EQ(sky(), &keep);
}

}  // namespace
