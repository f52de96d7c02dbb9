// Private to the GL back end: the state GlRenderBackend keeps behind its pointer, and the pass,
// draw and light records its files hand each other. Only the back end's own files include this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/gl/gl_programs.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_resources.h"

namespace engine {

class Light;
class Material;
class Mesh;
class Renderer;
class Shader;
class Shaders;
class Texture;

// Uploads and sampler changes bind textures on this unit, past any a program samples from, so
// they never disturb the textures already bound for a draw.
inline constexpr GLenum kUploadUnit = GL_TEXTURE0 + 31;

class UploadUnitScope {
 public:
  UploadUnitScope() {
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous_);
    glActiveTexture(kUploadUnit);
  }
  UploadUnitScope(const UploadUnitScope&) = delete;
  UploadUnitScope& operator=(const UploadUnitScope&) = delete;
  ~UploadUnitScope() { glActiveTexture(static_cast<GLenum>(previous_)); }

 private:
  GLint previous_ = GL_TEXTURE0;
};

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

inline float det3(const Matrix4x4& m) {
  return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
         m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

struct LightSet {
  int count = 0;
  std::array<Vector4, kGlMaxLights> position{}, color{}, spot{}, attenuation{};
};

// One camera pass: one eye of a stereo camera, or a mono camera.
struct Pass {
  std::uint64_t serial = 0;
  Matrix4x4 view, projection, viewProjection, skyInverse;
  Vector3 eye, right, up;
  int eyeIndex = 0;
  PixelRect viewport;
  Color ambient;
  std::span<Light* const> lights;
  int maxLights = 0;
  const GlRenderTarget* target = nullptr;
  // Negative when front faces wind clockwise on screen (the usual case: the view flips z).
  float orientation = -1.0f;
};

struct Draw {
  GlProgram* program = nullptr;
  const Material* material = nullptr;
  const Shader* shader = nullptr;
  Matrix4x4 model, worldToObject;
  GLuint vao = 0;
  GLenum mode = GL_TRIANGLES;
  GLsizei count = 0;
  std::size_t offset = 0;  // bytes into the index buffer, or the first vertex
  bool indexed = false;
  bool noCull = false;
  bool fullScreen = false;  // blits and skies: no depth, no culling
  const LightSet* lights = nullptr;
  // Blits: what "_MainTex" samples instead of the material's texture.
  GLuint mainTexture = 0;
  int mainWidth = 0, mainHeight = 0;
};

struct GlRenderBackend::State {
  State(World& w, std::shared_ptr<GlDevice> d, int ew, int eh);
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  // --- Camera passes (gl_render_backend.cpp) ---
  void renderPass(const CameraRenderData& data, GlRenderTarget& target, const PixelRect& rect,
                  const Matrix4x4& view, const Matrix4x4& projection, int eyeIndex);
  void drawSky(Material& sky, const Pass& pass);
  void warnOnce(const Shader& shader, const std::string& message);

  // --- Draw submission (gl_draw.cpp) ---
  GlMesh* meshOf(Mesh& mesh);
  void drawRenderer(Renderer& renderer, const Pass& pass);
  void drawMesh(const Renderer& renderer, Mesh& mesh, const Matrix4x4& model,
                const Matrix4x4& worldToObject, const Pass& pass, LightSet& lights,
                bool& lightsChosen);
  void drawStream(const Renderer& renderer, GLenum mode, const Pass& pass);
  void issue(const Draw& draw, const Pass& pass);

  // --- Lights (gl_lights.cpp) ---
  void chooseLights(const Renderer& renderer, const Pass& pass, LightSet& out) const;
  void setLightUniforms(const Draw& draw) const;

  // --- Materials (gl_material_binding.cpp) ---
  GLuint textureOf(Texture* texture, const Pass* pass, int& width, int& height);
  GlProgram* programFor(Shader& shader);
  void setMaterialUniforms(const Draw& draw, const Pass& pass);
  // Property lookup: the material's value, else the global, else the shader's default.
  Vector4 vectorValue(const Material* m, const Shader* s, int id, Vector4 fallback) const;
  Matrix4x4 matrixValue(const Material* m, int id) const;
  Texture* textureValue(const Material* m, int id) const;
  Vector4 scaleOffset(const Material* m, int id) const;
  Vector4 mainColor(const Material* m, const Shader* s) const;

  // --- Render targets and display buffers (gl_render_targets.cpp) ---
  bool createTarget(RenderTexture& texture);
  GlRenderTarget* targetOf(RenderTexture& texture);
  GlRenderTarget* displayTarget(std::unique_ptr<GlRenderTarget>& slot, int width, int height,
                                int samples);
  void blitInto(GlRenderTarget& source, const Rect& sourceRect, GlRenderTarget& destination,
                Material* material);
  bool readTarget(GlRenderTarget& target, int x, int y, int width, int height,
                  std::vector<Color32>& out);

  World& world;
  Shaders& shaders;
  std::shared_ptr<GlDevice> device;
  int eyeWidth, eyeHeight;
  int screenWidth = 1, screenHeight = 1;
  std::unique_ptr<GlRenderTarget> screen;
  std::array<std::unique_ptr<GlRenderTarget>, 2> eyes;
  bool stereoThisFrame = false;
  bool drawing = true;
  bool stereoLastFrame = false;
  Stats stats;
  std::uint64_t passSerial = 0;
  float time = 0.0f;
  GLuint white = 0, black = 0;
  GLuint streamVao = 0, streamVbo = 0;
  std::vector<GlVertex> stream;
  std::vector<const Shader*> warned;
};

}  // namespace engine
