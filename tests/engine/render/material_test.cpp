/*
 * Checks how shaders declare properties and how materials store, default, copy and share their
 * values. A world supplies the shader registry, materials are created as its assets from a shader
 * found by name, and a renderer holds a shared material until its own instance is asked for. The
 * later tests follow those instances through their life: when one is made, who uses it, and what
 * destroys it. Textures and materials belong to the world, so several tests destroy an object and
 * then check what the remaining references read.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

using Kind = ShaderPropertyKind;

TEST(Shaders, BuiltInShadersDeclareTheirProperties) {
  World world;
  auto& shaders = world.service<Shaders>();
  struct Case {
    const char* shader;
    std::vector<std::pair<const char*, Kind>> properties;
  };
  // Expected of both the lit and the unlit surface shader, so a property added to one of them must
  // be added to the other and to this list.
  const std::vector<std::pair<const char*, Kind>> surface = {
      {"_Color", Kind::Color},     {"_BaseColor", Kind::Color},   {"_MainTex", Kind::Texture},
      {"_Opacity", Kind::Float},   {"_SectionPos", Kind::Vector}, {"_SectionNormal", Kind::Vector},
      {"_DoClipping", Kind::Float}};
  const std::vector<std::pair<const char*, Kind>> overlayPortal = {{"_FadeColor", Kind::Color},
                                                                   {"_FadeColorBlend", Kind::Float},
                                                                   {"_TexLeft", Kind::Texture},
                                                                   {"_TexRight", Kind::Texture},
                                                                   {"_ForceEye", Kind::Int}};
  const Case cases[] = {
      {"Mindful/Unlit", surface},
      {"Mindful/Lit", surface},
      {"Mindful/Particles",
       {{"_Color", Kind::Color}, {"_MainTex", Kind::Texture}, {"_Opacity", Kind::Float}}},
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
    SCOPED_TRACE(c.shader);
    Shader* shader = shaders.find(c.shader);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->name(), c.shader);
    // With equal counts and every expected name found below, the shader can have no property
    // beyond the list. For the depth mask the empty list means it must declare none.
    ASSERT_EQ(shader->properties().size(), c.properties.size());
    for (const auto& [name, kind] : c.properties) {
      const ShaderProperty* p = shader->findProperty(name);
      // Must stop here on a missing property, as the next line reads through the pointer.
      ASSERT_NE(p, nullptr) << name;
      EXPECT_EQ(p->kind, kind) << name;
    }
  }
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
  // A name that was never set reads as zero and is no error.
  EXPECT_FLOAT_EQ(shaders.getGlobalFloat("_Unset"), 0.0f);
  // A global does not keep its texture alive: once the texture is destroyed, the name reads as
  // null.
  world.destroyImmediate(tex);
  EXPECT_EQ(shaders.getGlobalTexture("_Noise"), nullptr);
}

// Gives each test a fresh world and a lit material with nothing set. The members are initialised
// from top to bottom and each uses the ones before it, so their order must stay.
class MaterialTest : public ::testing::Test {
 protected:
  World world;
  Shaders& shaders = world.service<Shaders>();
  Material& lit = world.createAsset<Material>(shaders.find("Mindful/Lit"));
};

TEST_F(MaterialTest, UnsetPropertiesReadTheShaderDefaults) {
  EXPECT_TRUE(lit.hasProperty("_Opacity"));
  // The lit shader does not declare this name and nobody has set it; either would make the
  // property present.
  EXPECT_FALSE(lit.hasProperty("_Tint"));
  EXPECT_FLOAT_EQ(lit.getFloat("_Opacity"), 1.0f);  // declared default
  EXPECT_FLOAT_EQ(lit.getFloat("_DoClipping"), 0.0f);
  EXPECT_EQ(lit.getColor("_Color"), Color::white());
  EXPECT_EQ(lit.getVector("_SectionPos"), Vector4{});
  // Not declared by the shader: an unknown matrix reads as identity, so multiplying by it changes
  // nothing.
  EXPECT_EQ(lit.getMatrix("_Anything"), Matrix4x4::identity());
  EXPECT_EQ(lit.getTexture("_MainTex"), nullptr);
  EXPECT_EQ(lit.getTextureScale("_MainTex"), Vector2::one());
  // Until a queue is set on the material, it reports the one of its shader.
  EXPECT_EQ(lit.renderQueue(), lit.shader()->renderQueue());
}

TEST_F(MaterialTest, SettingAValueMakesThePropertyPresent) {
  // The shader declares neither this name nor the next two; setting a value is enough to add them.
  // Floats and ints share the scalar list, which is why the count at the end is 2, for _Custom and
  // _Eye, while the matrix and the vector are kept elsewhere.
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

  // This shader declares _Color but no _BaseColor, so setting the main colour must not add the
  // second name.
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
  // Scale and offset belong to the property and not to the texture, so they outlast it.
  EXPECT_EQ(lit.getTextureScale("_MainTex"), (Vector2{2, 3}));
}

TEST_F(MaterialTest, CopiesAreIndependentWithTheSameShaderAndValues) {
  lit.setName("Glow");
  lit.setFloat("_Opacity", 0.5f);
  lit.setColor(Color::green());
  // An override of the shader's own queue, so the copy must carry the number itself and not just
  // the shader.
  lit.setRenderQueue(3100);
  lit.enableKeyword("CLIPPING_ON");

  Material& copy = world.createAsset<Material>(lit);
  EXPECT_EQ(copy.shader(), lit.shader());
  EXPECT_EQ(copy.name(), "Glow");
  EXPECT_FLOAT_EQ(copy.getFloat("_Opacity"), 0.5f);
  EXPECT_EQ(copy.color(), Color::green());
  EXPECT_EQ(copy.renderQueue(), 3100);
  EXPECT_TRUE(copy.isKeywordEnabled("CLIPPING_ON"));

  // Written to the copy after copying: the original must keep its 0.5.
  copy.setFloat("_Opacity", 0.1f);
  EXPECT_FLOAT_EQ(lit.getFloat("_Opacity"), 0.5f);
  // A negative queue drops the override of 3100 and goes back to the shader's queue.
  copy.setRenderQueue(-1);
  EXPECT_EQ(copy.renderQueue(), copy.shader()->renderQueue());
}

// --- Per-renderer instances ---

class MaterialInstanceTest : public ::testing::Test {
 protected:
  // Runs once the members below exist. The name has to be set before a test first asks for an
  // instance, as the instance takes its own name from it.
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
  // The first call makes a copy of the shared material and puts it in the renderer's slot. From
  // then on material() and sharedMaterial() both return that copy.
  Material* instance = renderer.material();
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(instance, &shared);
  EXPECT_EQ(instance->name(), "Stone (Instance)");
  EXPECT_EQ(renderer.material(), instance);
  EXPECT_EQ(renderer.sharedMaterial(), instance);

  // Colouring the instance leaves the shared material white for other renderers that use it.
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
  // Destruction waits for the next step: the instance is still alive right after this call and
  // gone after world.step. The shared material does not belong to the renderer and stays.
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
  // A fresh clone still points at the original's instance; only its own call to material() gives
  // it a separate one.
  EXPECT_EQ(copy->sharedMaterial(), instance);
  Material* own = copy->material();
  EXPECT_NE(own, instance);
  Ref<Material> ownRef = own;
  // Takes effect at once, without a step, and destroys only the instance the clone made. The
  // original's must live on, since its renderer still uses it.
  world.destroyImmediate(*copy);
  EXPECT_FALSE(ownRef);
  EXPECT_TRUE(instance->isAlive());
}

// With nothing to copy from, material() returns null and makes no empty material.
TEST(MaterialInstance, NoneWithoutASharedMaterial) {
  World world;
  MeshRenderer& r = meshObject(world, cubeMesh(world), "Bare", {});
  EXPECT_EQ(r.material(), nullptr);
}

}  // namespace
}  // namespace engine::test
