#include "engine/render/gl/gl_application_shaders.h"

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/gl/gl_skinning.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"

namespace engine {

namespace {

// Follows the skinning prelude, which has the version, the vertex inputs and skin().
constexpr std::string_view kVertexUniforms = R"(
uniform mat4 mindful_ObjectToWorld;
uniform mat4 mindful_WorldToObject;
uniform mat4 mindful_MatrixV;
uniform mat4 mindful_MatrixP;
uniform mat4 mindful_MatrixVP;
uniform vec3 mindful_WorldSpaceCameraPos;
uniform vec4 mindful_Time;
uniform int mindful_StereoEyeIndex;
uniform vec4 mindful_ViewportRect;
uniform vec4 mindful_MainColor;
uniform vec4 mindful_AmbientLight;
)";

constexpr std::string_view kStandardVertex = R"(
out vec3 v_worldPos;
out vec3 v_worldNormal;
out vec2 v_uv;
out vec4 v_color;

void main() {
  vec3 position = a_position;
  vec3 normal = a_normal;
  skin(position, normal);
  vec4 world = mindful_ObjectToWorld * vec4(position, 1.0);
  v_worldPos = world.xyz;
  v_worldNormal = (vec4(normal, 0.0) * mindful_WorldToObject).xyz;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = mindful_MatrixVP * world;
}
)";

constexpr std::string_view kFragmentPrelude = R"(#version 330 core
out vec4 o_color;

uniform mat4 mindful_ObjectToWorld;
uniform mat4 mindful_WorldToObject;
uniform mat4 mindful_MatrixV;
uniform mat4 mindful_MatrixP;
uniform mat4 mindful_MatrixVP;
uniform vec3 mindful_WorldSpaceCameraPos;
uniform vec4 mindful_Time;
uniform int mindful_StereoEyeIndex;
uniform vec4 mindful_ViewportRect;
uniform vec4 mindful_MainColor;
uniform vec4 mindful_AmbientLight;

vec2 mindful_ScreenUV() {
  return (gl_FragCoord.xy - mindful_ViewportRect.xy) / mindful_ViewportRect.zw;
}
)";

// Compiler messages then count lines from the application's own first line.
constexpr std::string_view kLineReset = "#line 1\n";
constexpr std::string_view kStandardInputs = R"(
in vec3 v_worldPos;
in vec3 v_worldNormal;
in vec2 v_uv;
in vec4 v_color;
#line 1
)";

const std::string& vertexPrelude() {
  static const std::string kPrelude =
      std::string(glSkinningVertexPrelude()) + std::string(kVertexUniforms);
  return kPrelude;
}

struct GlApplicationSource final : BackendResource {
  std::string name;
  GlShaderSource source;
};

}  // namespace

const GlShaderSource* glApplicationSource(World& world, const Shader& shader) {
  ShaderLibrary* library = world.findService<ShaderLibrary>();
  if (library == nullptr) return nullptr;
  const ShaderSource* registered = library->source(shader);
  if (registered == nullptr) return nullptr;
  if (auto* made = dynamic_cast<GlApplicationSource*>(library->backendSource(shader))) {
    return &made->source;
  }
  auto made = std::make_unique<GlApplicationSource>();
  made->name = shader.name();
  GlShaderSource& s = made->source;
  s.name = made->name;
  const bool standard = registered->vertex.empty();
  if (standard) {
    s.vertex = {vertexPrelude(), kStandardVertex};
    s.fragment = {kFragmentPrelude, kStandardInputs, registered->fragment};
  } else {
    static const std::string lined = vertexPrelude() + std::string(kLineReset);
    s.vertex = {lined, registered->vertex};
    s.fragment = {kFragmentPrelude, kLineReset, registered->fragment};
  }
  const GlShaderSource* result = &made->source;
  library->setBackendSource(shader, std::move(made));
  return result;
}

}  // namespace engine
