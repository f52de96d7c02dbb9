// Shaders that application folders register: their properties, defaults and render state, the
// sources kept for the back end, and names that are already taken.
#include "engine/render/shader_library.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/material.h"

namespace engine::test {
namespace {

using Property = ShaderSource::Property;

// Each call builds a fresh source, so a test can hand one to registerShader and still compare the
// stored text with another. It declares one property of each of six kinds, and sets a queue,
// blend, depth-write and cull mode that the first test reads back. The vertex text is left unset,
// which the second test relies on.
ShaderSource rippleSource() {
  ShaderSource s;
  s.fragment = "uniform vec4 _Tint; void main() { o_color = _Tint; }";
  s.properties = {Property::color("_Tint", {1, 0.5f, 0, 1}),
                  Property::floatValue("_Speed", 2),
                  Property::intValue("_Rings", 3),
                  Property::vector("_Centre", {1, 2, 3, 4}),
                  Property::matrix("_CameraMV"),
                  Property::texture("_Ripples")};
  s.renderQueue = renderQueue::kTransparent;
  s.state.blend = BlendMode::Additive;
  s.state.zWrite = false;
  s.state.cull = CullMode::Off;
  return s;
}

class ShaderLibraryTest : public ::testing::Test {
 protected:
  World world;
  // Must come after world: members are initialised in declaration order, and the capture needs
  // that world's logger. It is also destroyed first, while the logger still exists.
  LogCapture log{world.logger()};
  Shaders& shaders = world.service<Shaders>();
};

TEST_F(ShaderLibraryTest, ARegisteredShaderIsFoundByNameWithItsPropertiesAndState) {
  Shader& shader = ShaderLibrary::registerShader(world, "Effects/Ripple", rippleSource());
  EXPECT_EQ(shaders.find("Effects/Ripple"), &shader);
  EXPECT_EQ(shader.name(), "Effects/Ripple");
  EXPECT_EQ(shader.renderQueue(), renderQueue::kTransparent);
  EXPECT_EQ(shader.state().blend, BlendMode::Additive);
  EXPECT_FALSE(shader.state().zWrite);
  EXPECT_EQ(shader.state().cull, CullMode::Off);
  const struct {
    const char* name;
    ShaderPropertyKind kind;
  } declared[] = {
      {"_Tint", ShaderPropertyKind::Color},      {"_Speed", ShaderPropertyKind::Float},
      {"_Rings", ShaderPropertyKind::Int},       {"_Centre", ShaderPropertyKind::Vector},
      {"_CameraMV", ShaderPropertyKind::Matrix}, {"_Ripples", ShaderPropertyKind::Texture}};
  for (const auto& d : declared) {
    const ShaderProperty* p = shader.findProperty(d.name);
    // A fatal check, because the next line reads through the pointer.
    ASSERT_NE(p, nullptr) << d.name;
    EXPECT_EQ(p->kind, d.kind) << d.name;
  }

  // Materials read the declared defaults until they set their own values.
  Material& m = world.createAsset<Material>(&shader);
  EXPECT_EQ(m.getColor("_Tint"), (Color{1, 0.5f, 0, 1}));
  EXPECT_FLOAT_EQ(m.getFloat("_Speed"), 2);
  EXPECT_EQ(m.getInt("_Rings"), 3);
  EXPECT_EQ(m.getVector("_Centre"), (Vector4{1, 2, 3, 4}));
  EXPECT_EQ(m.renderQueue(), renderQueue::kTransparent);
  // Setting a value on the material replaces the declared default of 2 in later reads.
  m.setFloat("_Speed", 5);
  EXPECT_FLOAT_EQ(m.getFloat("_Speed"), 5);
}

TEST_F(ShaderLibraryTest, TheSourceStaysWithTheShaderForTheBackEnd) {
  Shader& shader = ShaderLibrary::registerShader(world, "Effects/Ripple", rippleSource());
  auto& library = world.service<ShaderLibrary>();
  const ShaderSource* source = library.source(shader);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->vertex.empty());  // the standard vertex stage
  EXPECT_EQ(source->fragment, rippleSource().fragment);
  EXPECT_EQ(library.source(*shaders.find("Unlit/Color")), nullptr);  // built-ins are not here

  // An empty type derived from BackendResource is enough here, since the test compares nothing but
  // the pointer's identity.
  struct Made : BackendResource {};
  EXPECT_EQ(library.backendSource(shader), nullptr);
  auto made = std::make_unique<Made>();
  // The raw pointer is taken before the move, because made is null once the library has taken
  // ownership.
  Made* kept = made.get();
  library.setBackendSource(shader, std::move(made));
  EXPECT_EQ(library.backendSource(shader), kept);
}

TEST_F(ShaderLibraryTest, ANameAlreadyTakenKeepsItsShaderAndSource) {
  Shader& first = ShaderLibrary::registerShader(world, "Effects/Ripple", rippleSource());
  ShaderSource other;
  other.fragment = "void main() { o_color = vec4(1.0); }";
  // A second registration under a taken name returns the existing shader, leaves its source alone
  // and logs a message.
  Shader& again = ShaderLibrary::registerShader(world, "Effects/Ripple", other);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(world.service<ShaderLibrary>().source(first)->fragment, rippleSource().fragment);
  EXPECT_TRUE(log.containsSubstring("Shader 'Effects/Ripple' already exists"));

  // A built-in name counts as taken too. The call returns the built-in shader and stores no source
  // for it, so source() stays null.
  Shader& builtin = ShaderLibrary::registerShader(world, "Unlit/Color", other);
  EXPECT_EQ(&builtin, shaders.find("Unlit/Color"));
  EXPECT_EQ(world.service<ShaderLibrary>().source(builtin), nullptr);
  // One entry remains after three registrations: the first ripple was stored, and the two calls
  // with taken names added nothing.
  EXPECT_EQ(world.service<ShaderLibrary>().size(), 1u);
}

// Registration goes through a world's services, so a name added to one world can't be found in
// another that is alive at the same time.
TEST_F(ShaderLibraryTest, EachWorldHasItsOwnShaders) {
  World other;
  ShaderLibrary::registerShader(world, "Effects/Ripple", rippleSource());
  EXPECT_EQ(other.service<Shaders>().find("Effects/Ripple"), nullptr);
}

}  // namespace
}  // namespace engine::test
