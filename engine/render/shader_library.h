// Shaders that application folders bring with them: GLSL registered under a shader name, with
// the properties materials may set (and their defaults) and the render state. Materials use the
// name like any built-in shader; the GL back end compiles the source on first use.
//
// Each stage is GLSL 3.30 without its #version line; the back end puts a prelude in front of it.
//
// Vertex stage (may be left empty for the standard one). The prelude declares the attributes
//   in vec3 a_position; in vec3 a_normal; in vec2 a_uv; in vec4 a_color;
// the built-in uniforms below, and
//   void skin(inout vec3 position, inout vec3 normal);  // poses a skinned renderer's vertex
// which moves a vertex of a skinned mesh renderer by its bones (in the object's space) and
// leaves every other vertex alone. The standard stage skins, then writes, for the fragment stage,
//   out vec3 v_worldPos; out vec3 v_worldNormal; out vec2 v_uv; out vec4 v_color;
// and when it is used the fragment prelude declares them as inputs. In image-effect copies and
// custom-render-texture updates the standard stage draws one triangle over the target with v_uv
// spanning the source from 0 to 1.
//
// Fragment stage. The prelude declares `out vec4 o_color;`, the built-in uniforms and
//   vec2 mindful_ScreenUV();  // the fragment's position in the camera's viewport, 0..1
//
// Built-in uniforms, set by the back end (do not declare them again):
//   mat4 mindful_ObjectToWorld, mindful_WorldToObject   the drawn object's matrices
//   mat4 mindful_MatrixV, mindful_MatrixP, mindful_MatrixVP   view (looking down -z), projection
//        and their product; full-screen copies get identity matrices
//   vec3 mindful_WorldSpaceCameraPos   the eye's world position
//   vec4 mindful_Time                  game time t as (t / 20, t, 2t, 3t)
//   int  mindful_StereoEyeIndex        0 left (and mono), 1 right
//   vec4 mindful_ViewportRect          the camera's viewport in pixels: x, y, width, height
//   vec4 mindful_MainColor             the material's "_Color", else "_BaseColor"
//   vec4 mindful_AmbientLight          the scene's ambient colour times its intensity
//
// Every other uniform reads the material property of its name ("_Name"), else the global shader
// property of that name, else the declared default. "_Name_ST" reads a texture's scale (xy) and
// offset (zw), "_Name_TexelSize" its (1/width, 1/height, width, height). Image-effect copies set
// "_MainTex" to their source; cameras that ask for it publish "_CameraDepthNormalsTexture".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/backend_resource.h"
#include "engine/render/shader.h"

namespace engine {

class World;

struct ShaderSource {
  struct Property {
    std::string name;
    ShaderPropertyKind kind = ShaderPropertyKind::Float;
    // Floats and ints use x; colours and vectors all four.
    Vector4 defaultValue{};

    static Property floatValue(std::string name, float value = 0.0f);
    static Property intValue(std::string name, int value = 0);
    static Property color(std::string name, Vector4 value = {1.0f, 1.0f, 1.0f, 1.0f});
    static Property vector(std::string name, Vector4 value = {});
    static Property matrix(std::string name);
    static Property texture(std::string name);
  };

  std::string vertex;  // empty: the standard vertex stage
  std::string fragment;
  std::vector<Property> properties;
  int renderQueue = renderQueue::kGeometry;
  RenderStateHints state;
};

// The world's application shaders and their sources.
class ShaderLibrary {
 public:
  explicit ShaderLibrary(World& world);
  ShaderLibrary(const ShaderLibrary&) = delete;
  ShaderLibrary& operator=(const ShaderLibrary&) = delete;
  // Frees the back end's programs of these shaders while their sources still exist.
  ~ShaderLibrary();

  // The shader of that name. A name already taken (a built-in or an earlier registration) keeps
  // its shader and source and logs an error.
  static Shader& registerShader(World& world, std::string_view name, ShaderSource source);
  Shader& add(std::string_view name, ShaderSource source);

  // Null for shaders not registered here (the built-ins).
  const ShaderSource* source(const Shader& shader) const;
  std::size_t size() const { return entries_.size(); }

  // Where a back end keeps what it made of a source (the full program text); lives as long as
  // the source.
  BackendResource* backendSource(const Shader& shader) const;
  void setBackendSource(const Shader& shader, std::unique_ptr<BackendResource> made);

 private:
  struct Entry {
    Shader* shader;
    ShaderSource source;
    std::unique_ptr<BackendResource> backend;
  };
  Entry* find(const Shader& shader) const;

  World& world_;
  Shaders& shaders_;
  // Entries never move, so a back end may point into their text.
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace engine
