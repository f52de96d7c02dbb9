// The interface between the scene side of rendering and a GPU back end. The pipeline culls and
// sorts; the back end only draws what it is handed. Everything handed over is valid for the call.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"

namespace engine {

class Renderer;
class Light;
class Text;
class Material;
class RenderTexture;
class Texture2D;

// A debug line (engine/render/debug_draw.h), in world space.
struct DebugLine {
  Vector3 from;
  Vector3 to;
  Color color;
  bool depthTest = true;
};

struct FrameInfo {
  std::int64_t frame = 0;  // the world's frame count
  int screenWidth = 0;
  int screenHeight = 0;
  std::span<Text* const> texts;  // enabled on-screen texts, drawn after the cameras
};

struct CameraRenderData {
  Camera* camera = nullptr;
  // Null draws to the screen.
  RenderTexture* target = nullptr;
  Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};  // normalised on the target
  Matrix4x4 view;
  Matrix4x4 projection;
  // Both eyes in one pass when set; eye matrices are indexed by StereoEye::Left and Right.
  bool stereo = false;
  std::array<Matrix4x4, 2> eyeView{};
  std::array<Matrix4x4, 2> eyeProjection{};

  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor;
  Material* skybox = nullptr;
  Color ambientLight;

  bool requiresDepthTexture = false;
  bool requiresOpaqueTexture = false;
  bool renderPostProcessing = false;
  bool acesToneMapping = true;  // post-processing's curve; else a clamp
  float bloomThreshold = 1.0f;
  float bloomIntensity = 1.0f;
  bool renderShadows = true;
  int pixelLightCount = 4;
  int msaaSamples = 1;
  // When set, the back end also draws view-space normals (xyz) and the linear eye depth in world
  // units (w; the far distance where nothing was drawn) of the opaque renderers into this
  // texture, laid out like the colour target (a stereo camera's eyes side by side).
  RenderTexture* depthNormals = nullptr;
  // Drawn over the scene after the renderers.
  std::span<const DebugLine> debugLines;

  // Visible renderers, render queue order: opaque queues front to back, then the rest back to
  // front.
  std::span<Renderer* const> renderers;
  std::span<Light* const> lights;
  // 0 for cameras the pipeline renders itself; deeper for cameras rendered inside another's
  // begin event.
  int nesting = 0;
};

class RenderBackend {
 public:
  RenderBackend() = default;
  RenderBackend(const RenderBackend&) = delete;
  RenderBackend& operator=(const RenderBackend&) = delete;
  virtual ~RenderBackend() = default;

  virtual void beginFrame(const FrameInfo& frame) = 0;
  virtual void drawCamera(const CameraRenderData& camera) = 0;
  // False when drawCamera ignores the renderers it is handed: the pipeline then still tells
  // renderers they were seen but neither orders nor lists them.
  virtual bool drawsRenderers() const { return true; }
  // Copies source to destination (null: the screen) through material, or a plain copy.
  virtual void blit(RenderTexture* source, RenderTexture* destination, Material* material) = 0;
  virtual void endFrame() = 0;

  // Makes the storage of a render texture (keeping it in the texture's back-end slot).
  virtual bool createRenderTexture(RenderTexture& texture) = 0;
  virtual void releaseRenderTexture(RenderTexture& texture) = 0;
  // Copies a pixel rectangle of source (null: the screen) into destination at (destX, destY).
  virtual bool readPixels(RenderTexture* source, int x, int y, int width, int height,
                          Texture2D& destination, int destX, int destY) = 0;
};

}  // namespace engine
