/*
 * Looks the shader up by name first and builds and registers its source only when the world has
 * none, so callers can ask for it repeatedly and get the same one.
 */
#include "exercises/demo/demo_shaders.h"

#include "engine/core/world.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"

namespace demo {

engine::Shader& portalViewShader(engine::World& world) {
  if (engine::Shader* known = world.service<engine::Shaders>().find(kPortalViewShader)) {
    return *known;
  }
  engine::ShaderSource s;
  // Samples at the screen position instead of the mesh's own coordinates, and writes alpha 1
  // whatever the texture holds.
  s.fragment = R"(
uniform sampler2D _MainTex;
void main() {
  o_color = vec4(texture(_MainTex, mindful_ScreenUV()).rgb * mindful_MainColor.rgb, 1.0);
}
)";
  s.properties = {engine::ShaderSource::Property::texture("_MainTex"),
                  engine::ShaderSource::Property::color("_Color")};
  return engine::ShaderLibrary::registerShader(world, kPortalViewShader, s);
}

}  // namespace demo
