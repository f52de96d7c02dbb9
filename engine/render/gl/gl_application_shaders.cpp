/*
 * Assembles the GLSL of application shaders from shared preludes and the stages registered in the
 * world's shader library. glApplicationSource() returns the assembled source if the library
 * already keeps one for the shader; otherwise it joins the pieces, gives the result to the library
 * and returns a pointer into it. The preludes are function-local statics, built once and kept
 * until the program exits, so pieces may refer to their text without owning it.
 */
#include "engine/render/gl/gl_application_shaders.h"

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/gl/gl_programs.h"
#include "engine/render/gl/gl_skinning.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"

namespace engine {

namespace {

// What the application's stages may use; in the vertex stage it follows the skinning prelude,
// which has the version, the vertex inputs and skin().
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

// Maps window pixels to 0..1 across the viewport: with x 100 and width 200, a fragment at 150 gets
// 0.25.
constexpr std::string_view kScreenUV = R"(
vec2 mindful_ScreenUV() {
  return (gl_FragCoord.xy - mindful_ViewportRect.xy) / mindful_ViewportRect.zw;
}
)";

// Compiler messages then count lines from the application's own first line.
constexpr std::string_view kLineReset = "#line 1\n";
// Added only with the standard vertex stage; a shader with its own vertex stage declares its own
// fragment inputs.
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

// The same uniforms as the vertex stage's, and mindful_ScreenUV().
const std::string& fragmentPrelude() {
  // GLSL wants #version before anything else, so it opens the prelude.
  static const std::string kPrelude = "#version 330 core\nout vec4 o_color;\n" +
                                      std::string(kVertexUniforms) + std::string(kScreenUV);
  return kPrelude;
}

// The name lives beside the source in one object, so both last equally long.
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
  // The cast gives null both when nothing is kept yet and when the kept resource is of another
  // type; either way the source is assembled below.
  if (auto* made = dynamic_cast<GlApplicationSource*>(library->backendSource(shader))) {
    return &made->source;
  }
  auto made = std::make_unique<GlApplicationSource>();
  made->name = shader.name();
  GlShaderSource& s = made->source;
  s.name = made->name;
  // An empty vertex stage is what selects the standard one.
  const bool standard = registered->vertex.empty();
  if (standard) {
    s.vertex = {vertexPrelude(), glStandardVertexStage(), {}, {}};
    s.fragment = {fragmentPrelude(), kStandardInputs, registered->fragment};
  } else {
    // The prelude is the same for every shader, so the joined text is built once and shared.
    static const std::string lined = vertexPrelude() + std::string(kLineReset);
    s.vertex = {lined, registered->vertex, {}, {}};
    s.fragment = {fragmentPrelude(), kLineReset, registered->fragment};
  }
  // Taken before the move, which empties `made` but leaves the object at its address. From then on
  // the pointer is good only while the library keeps the resource.
  const GlShaderSource* result = &made->source;
  library->setBackendSource(shader, std::move(made));
  return result;
}

}  // namespace engine
