// Global shader properties: per world, the last write wins, render textures as well as images.
#include "engine/render/shader.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/texture.h"

namespace engine::test {
namespace {

TEST(ShaderGlobals, EachWorldKeepsItsOwn) {
  World a, b;
  a.service<Shaders>().setGlobalFloat("_OrthographicCamSize", 5);
  a.service<Shaders>().setGlobalVector("_Position", {1, 20, 3, 0});
  EXPECT_FLOAT_EQ(a.service<Shaders>().getGlobalFloat("_OrthographicCamSize"), 5);
  EXPECT_FLOAT_EQ(b.service<Shaders>().getGlobalFloat("_OrthographicCamSize"), 0);
  EXPECT_EQ(b.service<Shaders>().getGlobalVector("_Position"), Vector4{});
}

TEST(ShaderGlobals, TheLastWriteWinsWhateverItsKind) {
  World world;
  Shaders& shaders = world.service<Shaders>();
  shaders.setGlobalFloat("_Glow", 2);
  shaders.setGlobalFloat("_Glow", 3);
  EXPECT_FLOAT_EQ(shaders.getGlobalFloat("_Glow"), 3);
  shaders.setGlobalVector("_Glow", {4, 5, 6, 7});
  EXPECT_EQ(shaders.getGlobalVector("_Glow"), (Vector4{4, 5, 6, 7}));
  EXPECT_FLOAT_EQ(shaders.getGlobalFloat("_Glow"), 4);
  ASSERT_EQ(shaders.globals().size(), 1u);
  EXPECT_EQ(shaders.globals()[0].kind, ShaderPropertyKind::Vector);
}

TEST(ShaderGlobals, ARenderTextureCanBeAGlobalTexture) {
  World world;
  Shaders& shaders = world.service<Shaders>();
  auto& rt = world.createAsset<RenderTexture>(8, 8, 0);
  shaders.setGlobalTexture("_GlobalEffectRT", &rt);
  EXPECT_EQ(shaders.getGlobalTexture("_GlobalEffectRT"), &rt);
  shaders.setGlobalTexture("_GlobalEffectRT", nullptr);
  EXPECT_EQ(shaders.getGlobalTexture("_GlobalEffectRT"), nullptr);
}

}  // namespace
}  // namespace engine::test
