// Private to the GL back end: the state GlRenderBackend keeps behind its pointer, and the pass,
// draw and light records its files hand each other. Only the back end's own files include this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/gl/gl_effects.h"
#include "engine/render/gl/gl_programs.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/gl/gl_skinning.h"

namespace engine {

class GlGui;
class CanvasRenderer;
class Light;
class Material;
class Mesh;
class Renderer;
class Shader;
class Shaders;
class Text;
class Texture;
class UiGeometry;
struct GlUi;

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

  // The directional lights, which come first (their position's w is 0).
  int directionalCount() const {
    int n = 0;
    while (n < count && position[static_cast<std::size_t>(n)].w == 0.0f) ++n;
    return n;
  }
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

// One eye's camera pass of a camera with post-processing, into `rect` of its target.
struct EyePass {
  GlRenderTarget* target = nullptr;
  PixelRect rect;
  Rect viewport01;  // the camera's viewport on the target, normalised
  Matrix4x4 view, projection;
  int eyeIndex = 0;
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
  // What "_MainTex" samples when neither the material nor a global sets it (else white).
  GLuint defaultMainTexture = 0;
  int mainWidth = 0, mainHeight = 0;
  // Skin matrices of a skinned mesh; empty draws the mesh as it is.
  std::span<const Matrix4x4> bones;
};

struct GlRenderBackend::State {
  State(World& w, std::shared_ptr<GlDevice> d, int ew, int eh);
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  // --- Camera passes (gl_render_backend.cpp) ---
  // `cleared`: the caller has already cleared the rect as the camera asks.
  void renderPass(const CameraRenderData& data, GlRenderTarget& target, const PixelRect& rect,
                  const Matrix4x4& view, const Matrix4x4& projection, int eyeIndex,
                  bool cleared = false);
  // Clears `buffers` (colour to `background`, depth to far) of the bound framebuffer within the
  // scissor box, if enabled.
  void clearBound(GLbitfield buffers, const Color& background);
  void drawSky(Material& sky, const Pass& pass);
  void warnOnce(const Shader& shader, const std::string& message);

  // --- Draw submission (gl_draw.cpp) ---
  GlMesh* meshOf(Mesh& mesh);
  void drawRenderer(Renderer& renderer, const Pass& pass);
  void drawMesh(const Renderer& renderer, Mesh& mesh, const Matrix4x4& model,
                const Matrix4x4& worldToObject, const Pass& pass, LightSet& lights,
                bool& lightsChosen, std::span<const Matrix4x4> bones = {});
  void drawStream(const Renderer& renderer, GLenum mode, const Pass& pass,
                  GLuint defaultMainTexture = 0);
  // Issued with the variant of its program the material and the pass choose.
  void issue(Draw draw, const Pass& pass);
  int variantFor(const Draw& draw, const Pass& pass);

  // --- Skinning (gl_skinning.cpp) ---
  void setSkinUniforms(const Draw& draw, const Pass& pass);

  // --- Lights (gl_lights.cpp) ---
  void chooseLights(const Renderer& renderer, const Pass& pass, LightSet& out) const;
  void setLightUniforms(const Draw& draw) const;

  // --- Materials (gl_material_binding.cpp) ---
  GLuint textureOf(Texture* texture, const Pass* pass, int& width, int& height);
  // The render target of `texture` when the pass may read its samples unresolved (multisampled,
  // colour, not the pass's own target), else null.
  GlRenderTarget* sampledTarget(Texture* texture, const Pass& pass);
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

  // --- The GUI overlay (gl_gui.cpp) ---
  // Made on first use; null when its program does not build (logged once).
  GlGui* guiOverlay();
  std::function<GLuint(Texture&)> guiTextures();
  // --- UI: canvases, on-screen texts and the glyph atlas (gl_ui.cpp, gl_text.cpp) ---
  GlUi* uiState();  // null when the UI program failed
  void drawCanvas(const CanvasRenderer& canvas, const Pass& pass);
  void drawUi(const UiGeometry& geometry, const Matrix4x4& matrix, const Pass* pass,
              bool depthTest);
  // Screen-space canvases and texts over each display buffer drawn this frame.
  void drawOverlays();
  void layoutScreenTexts(GlUi& u, std::span<Text* const> texts);
  GLuint glyphAtlasTexture(GlUi& u);
  // --- Effect passes (gl_effects.cpp, gl_depth_normals.cpp, gl_post_processing.cpp,
  // gl_debug_lines.cpp) ---
  GlProgram* effectProgram(std::unique_ptr<GlProgram>& slot, const GlShaderSource& source);
  // One triangle over `rect` of the target with the program in use, v_uv 0..1 across it.
  // `replacesPixels`: the pass gives each pixel its colour unblended, so where rect is the
  // whole of a multisampled target the colour goes into its sampled texture alone.
  void drawFullScreen(GlRenderTarget& target, const PixelRect& rect, bool replacesPixels = false);
  // `viewport` is the colour pass's, on its target; the texture follows the colour target's
  // layout, `displayStereo` when the eyes go to the eye buffers (side by side in the texture).
  void drawDepthNormals(const CameraRenderData& data, const Rect& viewport, bool displayStereo,
                        int eyeIndex, const Matrix4x4& view, const Matrix4x4& projection);
  // The camera `passes` (one, or a stereo camera's two of one size, side by side)
  // through an internal high-range buffer, then bloom and tone mapping into each eye's rect;
  // each eye's depth-and-normals pass (`displayStereo` as there) comes before its camera pass.
  void renderPostProcessed(const CameraRenderData& data, std::span<const EyePass> passes,
                           bool displayStereo);
  void drawDebugLines(std::span<const DebugLine> lines, const Pass& pass);

  World& world;
  Shaders& shaders;
  std::shared_ptr<GlDevice> device;
  int eyeWidth, eyeHeight;
  int screenWidth = 1, screenHeight = 1;
  std::unique_ptr<GlRenderTarget> screen;
  std::array<std::unique_ptr<GlRenderTarget>, 2> eyes;
  bool stereoThisFrame = false;
  bool screenThisFrame = false;
  bool drawing = true;
  bool inFrame = false;  // between beginFrame and endFrame
  bool stereoLastFrame = false;
  Stats stats;
  std::uint64_t passSerial = 0;
  float time = 0.0f;
  GLuint white = 0, black = 0;
  GLuint sprite = 0;                  // particles' soft round sprite
  int fadeInId = -1, fadeOutId = -1;  // "_FadeIn", "_FadeOut"
  int forceEyeId = -1;                // "_ForceEye"
  int refractionId = -1;              // "_refraction"
  int doClippingId = -1;              // "_DoClipping"
  std::array<int, 3> sphereIds{};     // "_SphereParams1" to 3

  int texLeftId = -1, texRightId = -1;  // "_TexLeft", "_TexRight"
  GLuint streamVao = 0, streamVbo = 0;
  std::vector<GlVertex> stream;
  std::vector<const Shader*> warned;
  std::unique_ptr<GlGui> gui;
  GlBoneTexture boneTexture;
  std::unique_ptr<GlUi> ui;
  GlEffectsState effects;
};

}  // namespace engine
