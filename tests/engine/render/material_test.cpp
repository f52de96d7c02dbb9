#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

class MaterialTest : public ::testing::Test {
 protected:
  World world;
  Shaders& shaders = world.service<Shaders>();
  Material& lit = world.createAsset<Material>(shaders.find("Mindful/Lit"));
};

TEST_F(MaterialTest, UnsetPropertiesReadTheShaderDefaults) {
  EXPECT_TRUE(lit.hasProperty("_Opacity"));
  EXPECT_FALSE(lit.hasProperty("_Tint"));
  EXPECT_FLOAT_EQ(lit.getFloat("_Opacity"), 1.0f);  // declared default
  EXPECT_FLOAT_EQ(lit.getFloat("_DoClipping"), 0.0f);
  EXPECT_EQ(lit.getColor("_Color"), Color::white());
  EXPECT_EQ(lit.getVector("_SectionPos"), Vector4{});
  EXPECT_EQ(lit.getMatrix("_Anything"), Matrix4x4::identity());
  EXPECT_EQ(lit.getTexture("_MainTex"), nullptr);
  EXPECT_EQ(lit.getTextureScale("_MainTex"), Vector2::one());
  EXPECT_EQ(lit.renderQueue(), lit.shader()->renderQueue());
}

TEST_F(MaterialTest, SettingAValueMakesThePropertyPresent) {
  lit.setFloat("_Custom", 2.5f);
  lit.setInt("_Eye", 1);
  lit.setMatrix("_Frame", Matrix4x4::translate({1, 0, 0}));
  lit.setVector("_SectionNormal", {0, 1, 0, 0});
  EXPECT_TRUE(lit.hasProperty("_Custom"));
  EXPECT_FLOAT_EQ(lit.getFloat("_Custom"), 2.5f);
  EXPECT_EQ(lit.getInt("_Eye"), 1);
  EXPECT_EQ(lit.getMatrix("_Frame"), Matrix4x4::translate({1, 0, 0}));
  EXPECT_EQ(lit.getVector("_SectionNormal"), (Vector4{0, 1, 0, 0}));
  // The id form reaches the same slot.
  lit.setFloat(shaders.propertyToId("_Custom"), 4.0f);
  EXPECT_FLOAT_EQ(lit.getFloat("_Custom"), 4.0f);
  // Overwriting keeps one entry per name.
  EXPECT_EQ(lit.scalars().size(), 2u);
}

TEST_F(MaterialTest, MainColourAlsoWritesBaseColourWhenTheShaderHasIt) {
  lit.setColor(Color::red());
  EXPECT_EQ(lit.color(), Color::red());
  EXPECT_EQ(lit.getColor("_BaseColor"), Color::red());

  Material& particles = world.createAsset<Material>(shaders.find("Mindful/Particles"));
  particles.setColor(Color::blue());
  EXPECT_EQ(particles.getColor("_Color"), Color::blue());
  EXPECT_FALSE(particles.hasProperty("_BaseColor"));
}

TEST_F(MaterialTest, TexturesAreWeakAndCarryScaleAndOffset) {
  auto& tex = world.createAsset<Texture2D>(4, 4);
  lit.setMainTexture(&tex);
  lit.setTextureScale("_MainTex", {2, 3});
  lit.setTextureOffset("_MainTex", {0.5f, 0});
  EXPECT_EQ(lit.mainTexture(), &tex);
  EXPECT_EQ(lit.getTextureScale("_MainTex"), (Vector2{2, 3}));
  EXPECT_EQ(lit.getTextureOffset("_MainTex"), (Vector2{0.5f, 0}));
  world.destroyImmediate(tex);
  EXPECT_EQ(lit.mainTexture(), nullptr);
  EXPECT_EQ(lit.getTextureScale("_MainTex"), (Vector2{2, 3}));
}

TEST_F(MaterialTest, CopiesAreIndependentWithTheSameShaderAndValues) {
  lit.setName("Glow");
  lit.setFloat("_Opacity", 0.5f);
  lit.setColor(Color::green());
  lit.setRenderQueue(3100);
  lit.enableKeyword("CLIPPING_ON");

  Material& copy = world.createAsset<Material>(lit);
  EXPECT_EQ(copy.shader(), lit.shader());
  EXPECT_EQ(copy.name(), "Glow");
  EXPECT_FLOAT_EQ(copy.getFloat("_Opacity"), 0.5f);
  EXPECT_EQ(copy.color(), Color::green());
  EXPECT_EQ(copy.renderQueue(), 3100);
  EXPECT_TRUE(copy.isKeywordEnabled("CLIPPING_ON"));

  copy.setFloat("_Opacity", 0.1f);
  EXPECT_FLOAT_EQ(lit.getFloat("_Opacity"), 0.5f);
  copy.setRenderQueue(-1);
  EXPECT_EQ(copy.renderQueue(), copy.shader()->renderQueue());
}

}  // namespace
}  // namespace engine::test
