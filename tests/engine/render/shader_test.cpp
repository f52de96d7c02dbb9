/*
 * Checks the shaders a world offers from the start, and the global shader values kept beside them.
 * The first test walks a table of built-in names and compares each shader's declared properties by
 * count, name and kind. The others write globals through the Shaders service and read them back,
 * covering unset names, rewrites with another kind, destroyed textures and separate worlds. Each
 * test makes its own World, so no global carries over from one test to the next.
 */
#include "engine/render/shader.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

using Kind = ShaderPropertyKind;

// Code that sets material values looks properties up by name, so renaming one or changing its kind
// in a built-in shader must be matched in this table.
TEST(Shaders, BuiltInShadersDeclareTheirProperties) {
  World world;
  auto& shaders = world.service<Shaders>();
  struct Case {
    const char* shader;
    std::vector<std::pair<const char*, Kind>> properties;
  };
  // Shared by the Unlit and Lit rows, which must declare the same names and kinds.
  const std::vector<std::pair<const char*, Kind>> surface = {
      {"_Color", Kind::Color},     {"_BaseColor", Kind::Color},   {"_MainTex", Kind::Texture},
      {"_Opacity", Kind::Float},   {"_SectionPos", Kind::Vector}, {"_SectionNormal", Kind::Vector},
      {"_DoClipping", Kind::Float}};
  const std::vector<std::pair<const char*, Kind>> overlayPortal = {{"_FadeColor", Kind::Color},
                                                                   {"_FadeColorBlend", Kind::Float},
                                                                   {"_TexLeft", Kind::Texture},
                                                                   {"_TexRight", Kind::Texture},
                                                                   {"_ForceEye", Kind::Int}};
  const std::vector<std::pair<const char*, Kind>> particles = {
      {"_Color", Kind::Color},    {"_MainTex", Kind::Texture}, {"_Opacity", Kind::Float},
      {"_Softness", Kind::Float}, {"_FadeIn", Kind::Float},    {"_FadeOut", Kind::Float},
      {"_NearFade", Kind::Float}, {"_Intensity", Kind::Float}};
  const Case cases[] = {
      {"Mindful/Unlit", surface},
      {"Mindful/Lit", surface},
      {"Mindful/Particles", particles},
      {"Mindful/ParticlesAdditive", particles},
      {"Mindful/Laser",
       {{"_Color", Kind::Color}, {"_MainTex", Kind::Texture}, {"_Noise", Kind::Texture}}},
      {"Mindful/Skybox",
       {{"_Tint", Kind::Color}, {"_Exposure", Kind::Float}, {"_MainTex", Kind::Texture}}},
      {"Luminarch/Portals/PortalSurface",
       {{"_TexLeft", Kind::Texture},
        {"_TexRight", Kind::Texture},
        {"_ForceEye", Kind::Int},
        {"_FadeColor", Kind::Color},
        {"_FadeColorBlend", Kind::Float},
        {"_AlbedoAlpha", Kind::Float},
        {"_refraction", Kind::Float},
        {"_useTransparency", Kind::Int},
        {"_WorldPos", Kind::Vector},
        {"_WorldDir", Kind::Vector},
        {"_SphereParams1", Kind::Vector},
        {"_SphereParams2", Kind::Vector},
        {"_SphereParams3", Kind::Vector},
        {"_Tint", Kind::Color}}},
      {"Luminarch/Portals/PortalSurfaceLiteOffsetAlwaysOnTop", overlayPortal},
      {"Luminarch/Portals/PortalSurfaceForARAlwaysOnTop", overlayPortal},
      {"Luminarch/Portals/DepthMaskWithOffset", {}},
  };
  for (const Case& c : cases) {
    // Names the shader in any failure below, since the same checks run for each row.
    SCOPED_TRACE(c.shader);
    Shader* shader = shaders.find(c.shader);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->name(), c.shader);
    // The equal count, together with finding each listed name, rules out undeclared extras as long
    // as a row has no duplicates. For the row with an empty list this is the whole property check:
    // the loop under it does not run.
    ASSERT_EQ(shader->properties().size(), c.properties.size());
    for (const auto& [name, kind] : c.properties) {
      const ShaderProperty* p = shader->findProperty(name);
      ASSERT_NE(p, nullptr) << name;
      EXPECT_EQ(p->kind, kind) << name;
    }
  }
  // Unknown and empty names both give null, not a fallback shader.
  EXPECT_EQ(shaders.find("Mindful/Missing"), nullptr);
  EXPECT_EQ(shaders.find(""), nullptr);
}

TEST(Shaders, GlobalPropertiesReadBackAndDefault) {
  World world;
  auto& shaders = world.service<Shaders>();
  shaders.setGlobalFloat("_Fade", 0.25f);
  shaders.setGlobalVector("_Sun", {1, 2, 3, 4});
  auto& tex = world.createAsset<Texture2D>(2, 2);
  shaders.setGlobalTexture("_Noise", &tex);
  EXPECT_FLOAT_EQ(shaders.getGlobalFloat("_Fade"), 0.25f);
  EXPECT_EQ(shaders.getGlobalVector("_Sun"), (Vector4{1, 2, 3, 4}));
  EXPECT_EQ(shaders.getGlobalTexture("_Noise"), &tex);
  // A name that was never set reads as zero, with no need to declare it first.
  EXPECT_FLOAT_EQ(shaders.getGlobalFloat("_Unset"), 0.0f);
  // The global must not keep a destroyed texture reachable: after this the same name reads as
  // null, though nobody cleared it.
  world.destroyImmediate(tex);
  EXPECT_EQ(shaders.getGlobalTexture("_Noise"), nullptr);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST(ShaderGlobals, EachWorldKeepsItsOwn) {
  // Both worlds are alive together, so a value held in shared static storage would show up in b.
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
  // This write changes the kind of an existing global from float to vector.
  shaders.setGlobalVector("_Glow", {4, 5, 6, 7});
  EXPECT_EQ(shaders.getGlobalVector("_Glow"), (Vector4{4, 5, 6, 7}));
  // Reading a vector global as a float gives its x component, here 4 from {4, 5, 6, 7}; the
  // earlier 3 is gone.
  EXPECT_FLOAT_EQ(shaders.getGlobalFloat("_Glow"), 4);
  // Three writes to one name leave a single entry, which carries the kind of the last write. The
  // count is a fatal check because the next line indexes the list.
  ASSERT_EQ(shaders.globals().size(), 1u);
  EXPECT_EQ(shaders.globals()[0].kind, ShaderPropertyKind::Vector);
}

TEST(ShaderGlobals, ARenderTextureCanBeAGlobalTexture) {
  World world;
  Shaders& shaders = world.service<Shaders>();
  // Render textures go through the same setter and getter as Texture2D, and the getter gives back
  // the same object.
  auto& rt = world.createAsset<RenderTexture>(8, 8, 0);
  shaders.setGlobalTexture("_GlobalEffectRT", &rt);
  EXPECT_EQ(shaders.getGlobalTexture("_GlobalEffectRT"), &rt);
  // Passing null clears the global, and it then reads as null.
  shaders.setGlobalTexture("_GlobalEffectRT", nullptr);
  EXPECT_EQ(shaders.getGlobalTexture("_GlobalEffectRT"), nullptr);
}

}  // namespace
}  // namespace engine::test
