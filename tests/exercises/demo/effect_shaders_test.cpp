// The effect shaders are registered once per world with the properties their materials set.
#include "exercises/demo/effect_shaders.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"
#include "tests/support/log_capture.h"

namespace {

// One world and one log capture serve both registrations, so the two checks at the end cover the
// first call as well as the repeated one.
TEST(EffectShaders, EachIsRegisteredWithTheInputsItReads) {
  test_support::QuietWorld world;
  // Attached before the first registration, so a line logged by either call reaches the final
  // check.
  engine::LogCapture log(world.logger());
  registerEffectShaders(world);
  const struct {
    const char* shader;
    std::vector<const char*> properties;
  } cases[] = {
      {"Mindful/Effects/RainRipples", {"_SelfTexture2D", "_DropsPerSecond"}},
      {"Mindful/Effects/RainPuddle", {"_MainTex", "_Color"}},
      {"Mindful/Effects/DepthEdges", {"_MainTex", "_CameraDepthNormalsTexture", "_CameraMV"}},
      {"Mindful/Effects/WatercolorGround",
       {"_GlobalEffectRT", "_OrthographicCamSize", "_Position", "_Color"}},
      {"Mindful/Effects/Tint", {"_Tint"}},
  };
  auto& library = world.service<engine::ShaderLibrary>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shader);
    const engine::Shader* shader = world.service<engine::Shaders>().find(c.shader);
    // An assertion rather than an expectation, because the next lines dereference the pointer.
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(library.source(*shader), nullptr);
    // Only the listed names are looked up, so a shader may declare further properties without
    // failing here.
    for (const char* p : c.properties) EXPECT_TRUE(shader->hasProperty(p)) << p;
  }
  // A scene loaded again registers nothing twice.
  const std::size_t count = library.size();
  // Called again in the same world: the unchanged size shows that no entry was added, and the
  // empty log that the repeat raised no message.
  registerEffectShaders(world);
  EXPECT_EQ(library.size(), count);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
