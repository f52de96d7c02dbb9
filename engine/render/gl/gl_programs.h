// Private to the GL back end: GLSL programs for the engine's shaders, found by shader name, with
// each program's uniforms mapped once at link time to the material property ids they read.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/backend_resource.h"
#include "engine/render/gl/gl_device.h"

namespace engine {

class ShaderPropertyNames;

// The body of the standard vertex stage, after the skinning prelude and the declarations of
// mindful_ObjectToWorld, mindful_WorldToObject and mindful_MatrixVP: it skins, then hands the
// fragment stage v_worldPos, v_worldNormal, v_uv and v_color.
std::string_view glStandardVertexStage();

// The GLSL of one engine shader: vertex and fragment stages, each given in parts that are
// concatenated (shared preludes first).
struct GlShaderSource {
  std::string_view name;
  std::array<std::string_view, 4> vertex;
  std::array<std::string_view, 3> fragment;
  // Drawn as the camera's background: a full-screen triangle with the view direction.
  bool sky = false;
  // Pulled slightly towards the camera, so it wins against surfaces in the same plane.
  bool depthOffset = false;
  // Choices the draw settles (bits of MINDFUL_VARIANT in the fragment stage) instead of branches
  // every fragment runs: a software rasterizer pays for both sides of a branch.
  enum class Variants {
    None,
    SkyPanorama,  // 1: "_MainTex" is set, the sky samples it as a panorama
    // 1: the right eye's view ("_ForceEye", else the pass's eye); 2: "_refraction" shimmers the
    // view; 4: some "_SphereParams" sphere is big enough to light the surface; 8: no shimmer and
    // the view is as large as the viewport, so each pixel fetches its texel; with 8, bits 4 to 8
    // the stored sample count of a multisampled view, whose samples the draw averages, and 512
    // that view holds bytes (the average is rounded as its resolve would round it)
    PortalSurface,
    // 1: "_MainTex" is the plain white default, not sampled; 2: "_DoClipping" is off; bits 2
    // to 5, lit programs: 0, or 1 + 3 x directional + positional lights of the draw where both
    // are at most kGlFixedLights (see glFixedLightsVariant)
    Surface,
  };
  Variants variants = Variants::None;
};

// Every shader the back end knows; programs for other names use kGlFallbackShader's source.
const std::vector<GlShaderSource>& glShaderSources();
const GlShaderSource* findGlShaderSource(std::string_view name);
inline constexpr std::string_view kGlFallbackShader = "Mindful/Unlit";
// Lights a lit program takes at most.
inline constexpr int kGlMaxLights = 8;
// Of each kind, the most a lit draw can have for its variant to fix them.
inline constexpr int kGlFixedLights = 2;

// The Surface variant bits that fix `directional` then `positional` lights, 0 beyond
// kGlFixedLights of either kind (the program then loops over the lights it is given).
constexpr int glFixedLightsVariant(int directional, int positional) {
  if (directional < 0 || positional < 0 || directional > kGlFixedLights ||
      positional > kGlFixedLights) {
    return 0;
  }
  return (1 + 3 * directional + positional) << 2;
}

// A uniform that reads a material property (or the global of that name).
struct GlUniform {
  enum class Reads {
    Value,        // "_Name": the property's value or texture
    ScaleOffset,  // "_Name_ST": the texture's scale (xy) and offset (zw)
    TexelSize,    // "_Name_TexelSize": 1/width, 1/height, width, height (zero without a texture)
  };
  int propertyId = -1;
  GLint location = -1;
  GLenum type = GL_FLOAT;
  GLint count = 1;
  int unit = -1;  // samplers only
  Reads reads = Reads::Value;
};

// Uniforms the back end sets itself; -1 when the program does not use one.
struct GlBuiltinUniforms {
  GLint objectToWorld = -1, worldToObject = -1, matrixV = -1, matrixP = -1, matrixVP = -1;
  GLint skyInverseViewProjection = -1;
  GLint cameraPosition = -1, eyeIndex = -1, viewportRect = -1, time = -1, mainColor = -1;
  GLint ambient = -1, lightCount = -1, lightPosition = -1, lightColor = -1;
  GLint lightSpotDirection = -1, lightAttenuation = -1, directionalLightCount = -1;
  GLint boneCount = -1, boneMatrices = -1, boneTexture = -1;
};

class GlProgram final : public BackendResource {
 public:
  // Compiles and links; on failure ok() is false and log() says why. Property names are
  // interned into `names` (the shader's).
  GlProgram(std::shared_ptr<GlDevice> device, const GlShaderSource& source,
            ShaderPropertyNames& names, int variant = 0);
  ~GlProgram() override;

  bool ok() const { return program_ != 0; }
  const std::string& log() const { return log_; }
  const GlDevice* device() const { return device_.get(); }
  GLuint name() const { return program_; }
  const GlShaderSource& source() const { return *source_; }
  const GlBuiltinUniforms& builtins() const { return builtins_; }
  const std::vector<GlUniform>& uniforms() const { return uniforms_; }
  // A variant with fixed lights reads no light count, only the lights themselves.
  bool usesLights() const {
    return builtins_.lightCount >= 0 || builtins_.directionalLightCount >= 0 ||
           builtins_.lightPosition >= 0 || builtins_.lightColor >= 0;
  }
  // This program for variant 0, else that variant of its source, built on first use (check ok()).
  GlProgram& variant(int v, ShaderPropertyNames& names);

  // The camera pass whose uniforms the program holds, so a pass loads them once per program.
  std::uint64_t passSerial = 0;

 private:
  bool link();
  void reflect(ShaderPropertyNames& names);

  std::shared_ptr<GlDevice> device_;
  const GlShaderSource* source_;
  GLuint program_ = 0;
  std::string log_;
  GlBuiltinUniforms builtins_;
  std::vector<GlUniform> uniforms_;
  int variant_ = 0;
  std::vector<std::unique_ptr<GlProgram>> variants_;  // by variant; [0] stays empty
};

}  // namespace engine
