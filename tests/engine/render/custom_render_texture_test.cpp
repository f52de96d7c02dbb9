// Custom render textures on the recording back end: how many passes initialising and updating
// run, and what they leave behind.
#include "engine/render/custom_render_texture.h"

#include <gtest/gtest.h>

#include "engine/render/null_render_backend.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_texture_pool.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

class CustomRenderTextureTest : public ::testing::Test {
 protected:
  // Runs after the members below are initialised, so both references are already bound.
  CustomRenderTextureTest() { rain.setMaterial(step); }

  int blits() const {
    // The cast to a reference throws if the pipeline uses another back end. These tests never step
    // the world, so the count adds up over a whole test.
    return dynamic_cast<NullRenderBackend&>(pipeline.backend()).blitsThisFrame();
  }

  World world;
  RenderPipeline& pipeline = world.service<RenderPipeline>();
  RenderTexturePool& pool = world.service<RenderTexturePool>();
  Material& step = world.createAsset<Material>(world.service<Shaders>().find("Unlit/Texture"));
  CustomRenderTexture& rain = world.createAsset<CustomRenderTexture>(32, 16);
};

TEST_F(CustomRenderTextureTest, InitialiseFillsTheTextureOnceWithItsColour) {
  EXPECT_FALSE(rain.isInitialized());
  rain.initialize();
  EXPECT_TRUE(rain.isCreated());
  EXPECT_TRUE(rain.isInitialized());
  EXPECT_EQ(blits(), 1);
  EXPECT_EQ(rain.updateCount(), 0u);
  EXPECT_EQ(pool.inUseCount(), 0u);
}

TEST_F(CustomRenderTextureTest, AnInitialisationMaterialRunsOnceOverTheColour) {
  Material& seed = world.createAsset<Material>(world.service<Shaders>().find("Unlit/Texture"));
  rain.setInitializationMaterial(seed);
  rain.initialize();
  EXPECT_EQ(blits(), 3);  // the colour, the material's pass, the copy back from the second buffer
  // Passes of the initialisation material do not count as updates.
  EXPECT_EQ(rain.updateCount(), 0u);
}

TEST_F(CustomRenderTextureTest, UpdateRunsTheMaterialThatManyTimes) {
  rain.initialize();
  // A count of 3 writes the second buffer, the texture and the second buffer again, so a fourth
  // blit brings the result home. Zero and negative counts run nothing and leave the total alone.
  const struct {
    int count;
    int blits;  // an odd count ends in the second buffer and is copied back
  } cases[] = {{1, 2}, {2, 2}, {3, 4}, {4, 4}, {0, 0}, {-2, 0}};
  std::uint64_t total = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const int before = blits();
    rain.update(c.count);
    if (c.count > 0) total += static_cast<std::uint64_t>(c.count);
    EXPECT_EQ(rain.updateCount(), total);
    EXPECT_EQ(blits() - before, c.blits);
    EXPECT_EQ(pool.inUseCount(), 0u);
  }
  EXPECT_EQ(pool.size(), 1u);  // one second buffer, reused
}

TEST_F(CustomRenderTextureTest, UpdatingWithoutContentInitialisesFirst) {
  rain.update(2);
  EXPECT_TRUE(rain.isInitialized());
  EXPECT_EQ(blits(), 1 + 2);
  EXPECT_EQ(rain.updateCount(), 2u);

  // Releasing drops the content, so the next update pays for the fill again: 3 blits before, 3
  // more after, 6 in all.
  rain.release();
  EXPECT_FALSE(rain.isInitialized());
  rain.update(2);
  EXPECT_TRUE(rain.isInitialized());
  EXPECT_EQ(blits(), 6);
}

TEST_F(CustomRenderTextureTest, WithoutAMaterialNothingHappens) {
  rain.setMaterial(nullptr);
  // The missing material stops the update before it initialises, so not even the colour fill runs.
  rain.update(4);
  EXPECT_FALSE(rain.isInitialized());
  EXPECT_EQ(blits(), 0);
  EXPECT_EQ(rain.updateCount(), 0u);
}

TEST_F(CustomRenderTextureTest, TheUpdateMaterialKeepsItsOwnValues) {
  Texture2D& own = world.createAsset<Texture2D>(2, 2);
  step.setTexture("_SelfTexture2D", own);
  // The passes need the previous content as an input, but binding it must not overwrite a texture
  // the material's owner set under the same name.
  rain.update(3);
  EXPECT_EQ(step.getTexture("_SelfTexture2D"), &own);
}

TEST_F(CustomRenderTextureTest, CopiesHaveTheSettingsButNoContent) {
  rain.setInitializationColor(Color::red());
  rain.initialize();
  // The source is initialised before the copy, so the last check shows that this state stays
  // behind. The update material is shared and not cloned.
  CustomRenderTexture& copy = world.createAsset<CustomRenderTexture>(rain);
  EXPECT_EQ(copy.material(), &step);
  EXPECT_EQ(copy.initializationColor(), Color::red());
  EXPECT_EQ(copy.width(), 32);
  EXPECT_FALSE(copy.isInitialized());
}

}  // namespace
}  // namespace engine::test
