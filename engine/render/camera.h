// A viewpoint that renders the scene: projection settings, the view and culling matrices (each
// overridable), the target texture and the per-eye matrices the headset layer sets each frame.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class World;
class RenderTexture;
class RenderPipeline;

enum class StereoEye { Left = 0, Right = 1, Mono = 2 };
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
// Textures a camera renders besides its image. Either flag gives it the depth-and-normals texture
// "_CameraDepthNormalsTexture" (see CameraRenderData::depthNormals).
enum class DepthTextureMode : std::uint8_t { None = 0, Depth = 1, DepthNormals = 2 };
constexpr DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
  return static_cast<DepthTextureMode>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr DepthTextureMode operator&(DepthTextureMode a, DepthTextureMode b) {
  return static_cast<DepthTextureMode>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr DepthTextureMode& operator|=(DepthTextureMode& a, DepthTextureMode b) {
  return a = a | b;
}

class Camera : public Component {
 public:
  Camera();
  Camera(const Camera& other);  // settings; the copy registers itself when enabled

  // The first enabled camera tagged "MainCamera" (looked up once per frame), or null.
  static Camera* main(World& world);

  float fieldOfView() const { return s_.fieldOfView; }  // vertical, degrees
  void setFieldOfView(float degrees) { s_.fieldOfView = degrees; }
  // The set aspect, else the target texture's, else 1.
  float aspect() const;
  void setAspect(float aspect);
  void resetAspect() { s_.aspectSet = false; }
  float nearClipPlane() const { return s_.near; }
  void setNearClipPlane(float d) { s_.near = d; }
  float farClipPlane() const { return s_.far; }
  void setFarClipPlane(float d) { s_.far = d; }
  bool orthographic() const { return s_.orthographic; }
  void setOrthographic(bool on) { s_.orthographic = on; }
  float orthographicSize() const { return s_.orthographicSize; }  // half the view height
  void setOrthographicSize(float size) { s_.orthographicSize = size; }

  // Cameras render in ascending depth.
  float depth() const { return s_.depth; }
  void setDepth(float depth) { s_.depth = depth; }
  LayerMask cullingMask() const { return s_.cullingMask; }
  void setCullingMask(LayerMask mask) { s_.cullingMask = mask; }
  RenderTexture* targetTexture() const;
  void setTargetTexture(Ref<RenderTexture> texture);
  bool useOcclusionCulling() const { return s_.useOcclusionCulling; }
  void setUseOcclusionCulling(bool on) { s_.useOcclusionCulling = on; }
  CameraClearFlags clearFlags() const { return s_.clearFlags; }
  void setClearFlags(CameraClearFlags flags) { s_.clearFlags = flags; }
  const Color& backgroundColor() const { return s_.backgroundColor; }
  void setBackgroundColor(Color c) { s_.backgroundColor = c; }
  DepthTextureMode depthTextureMode() const { return s_.depthTextureMode; }
  void setDepthTextureMode(DepthTextureMode mode) { s_.depthTextureMode = mode; }
  // Normalised viewport on the target.
  const Rect& rect() const { return s_.rect; }
  void setRect(const Rect& r) { s_.rect = r; }
  // Pixel size of the target (the pipeline's screen size without a target texture).
  int pixelWidth() const;
  int pixelHeight() const;

  // Perspective (or orthographic) in OpenGL form unless overridden.
  Matrix4x4 projectionMatrix() const;
  void setProjectionMatrix(const Matrix4x4& m);
  void resetProjectionMatrix() { s_.projectionSet = false; }
  // View matrix looking down −z: scale(1, 1, −1) * worldToLocal, unless overridden.
  Matrix4x4 worldToCameraMatrix() const;
  void setWorldToCameraMatrix(const Matrix4x4& m);
  void resetWorldToCameraMatrix() { s_.viewSet = false; }
  // projection × worldToCamera unless overridden.
  Matrix4x4 cullingMatrix() const;
  void setCullingMatrix(const Matrix4x4& m);
  void resetCullingMatrix() { s_.cullingSet = false; }
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

  // Every setting, overrides and stereo matrices included; not the transform or enabled state.
  void copyFrom(const Camera& other);

  // Corners, in the camera's local space, of the viewport slice at distance z: bottom-left,
  // top-left, top-right, bottom-right. A stereo eye uses that eye's projection.
  void calculateFrustumCorners(const Rect& viewport, float z, StereoEye eye,
                               std::array<Vector3, 4>& outCorners) const;
  // Viewport coordinates are 0..1 from the bottom left; z is the distance from the camera.
  Ray viewportPointToRay(Vector3 viewportPoint, StereoEye eye = StereoEye::Mono) const;
  Vector3 worldToViewportPoint(Vector3 world, StereoEye eye = StereoEye::Mono) const;
  Vector3 viewportToWorldPoint(Vector3 viewportPoint, StereoEye eye = StereoEye::Mono) const;

  // --- Stereo ---
  bool stereoEnabled() const { return s_.stereoEnabled; }
  void setStereoEnabled(bool on) { s_.stereoEnabled = on; }
  float stereoSeparation() const { return s_.stereoSeparation; }
  void setStereoSeparation(float metres) { s_.stereoSeparation = metres; }
  // Per-eye matrices; until set they read as the mono ones. Mono reads the mono ones.
  Matrix4x4 stereoViewMatrix(StereoEye eye) const;
  void setStereoViewMatrix(StereoEye eye, const Matrix4x4& m);
  Matrix4x4 stereoProjectionMatrix(StereoEye eye) const;
  void setStereoProjectionMatrix(StereoEye eye, const Matrix4x4& m);
  void resetStereoViewMatrices();
  void resetStereoProjectionMatrices();
  bool hasStereoViewMatrix(StereoEye eye) const;
  bool hasStereoProjectionMatrix(StereoEye eye) const;

  // View and projection an eye renders with (mono: the camera's own).
  Matrix4x4 viewMatrix(StereoEye eye) const;
  Matrix4x4 projection(StereoEye eye) const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class RenderPipeline;

  // Everything copyFrom() copies.
  struct Settings {
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    bool aspectSet = false;
    float near = 0.3f;
    float far = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float depth = 0.0f;
    LayerMask cullingMask = kAllLayers;
    Ref<RenderTexture> target;
    bool useOcclusionCulling = true;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192f, 0.302f, 0.475f, 0.0f};
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    Matrix4x4 projection;
    Matrix4x4 view;
    Matrix4x4 culling;
    bool projectionSet = false;
    bool viewSet = false;
    bool cullingSet = false;

    bool stereoEnabled = false;
    float stereoSeparation = 0.064f;
    std::array<Matrix4x4, 2> stereoView{};
    std::array<Matrix4x4, 2> stereoProjection{};
    std::array<bool, 2> stereoViewSet{};
    std::array<bool, 2> stereoProjectionSet{};
  };
  Settings s_;

  // Registration with the world's render pipeline while enabled.
  RenderPipeline* pipeline_ = nullptr;
  int pipelineIndex_ = -1;
  int renderingDepth_ = 0;  // >0 while being drawn, so a camera never renders inside itself
};

}  // namespace engine
