// The rain texture is filled when the component is created and runs its passes every frame.
#include "exercises/demo/custom_rt_rain_update.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/custom_render_texture.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "tests/support/log_capture.h"

namespace {

constexpr float kFrame = 1.0f / 72.0f;

// Nothing is asserted: the test passes if creation and a frame run through with the texture unset.
TEST(CustomRTRainUpdate, WithoutATextureItDoesNothing) {
  test_support::QuietWorld world;
  world.createObject("Rain").addComponent<CustomRTRainUpdate>();
  world.step(kFrame);
}

TEST(CustomRTRainUpdate, RunsUpdateCountPassesAFrame) {
  test_support::QuietWorld world;
  auto& rain = world.createAsset<engine::CustomRenderTexture>(16, 16);
  rain.setMaterial(
      world.createAsset<engine::Material>(world.service<engine::Shaders>().find("Unlit/Texture")));
  {
    // The scope holds back the component's creation step until the block closes, so RainCustomRT
    // can be assigned first. Without it, the component would come to life with no texture to fill.
    engine::World::BuildScope scope(world);
    world.createObject("Rain").addComponent<CustomRTRainUpdate>().RainCustomRT = rain;
    EXPECT_FALSE(rain.isInitialized());
  }  // created now
  EXPECT_TRUE(rain.isInitialized());
  // Filling the texture does not count as an update.
  EXPECT_EQ(rain.updateCount(), 0u);
  world.step(kFrame);
  EXPECT_EQ(rain.updateCount(), 4u);
  world.step(kFrame);
  world.step(kFrame);
  // Three frames of 4 passes each make 12.
  EXPECT_EQ(rain.updateCount(), 12u);
}

}  // namespace
