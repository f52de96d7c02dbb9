// Draws the view through a list of portals for every rendering camera tagged "MainCamera" or
// "SpectatorCamera": one hidden portal camera per rendering camera, a pool of per-eye render
// textures, the path search through the portals, the rendering of that list into the surfaces and
// the cover of the camera's near plane when it stands in a portal.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/input/input_devices.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/skybox.h"
#include "engine/render/texture.h"
#include "portal/camera_portal_matrices.h"

namespace engine {
class Material;
class Mesh;
class RenderContext;
}  // namespace engine

namespace Quendal::Luminarch {

class Portal;
class PortalSurface;

// One texture of a renderer's pool, serving one eye.
class PooledPortalTexture {
 public:
  bool liteLock = false;  // a nested entry's, until the next top-level entry is rendered
  bool fullLock = false;  // a top-level entry's, until the end of the pass
  std::shared_ptr<CameraPortalMatrices> matrices;  // the entry last rendered into it; never cleared
  engine::Ref<engine::RenderTexture> texture;
  engine::StereoEye eye = engine::StereoEye::Left;
};

class PortalRenderer : public engine::Component {
 public:
  // Multisample count of the pooled textures.
  enum class AA : int { None = 1, Low = 2, Medium = 4, High = 8 };

  using MatrixList = std::vector<std::shared_ptr<CameraPortalMatrices>>;
  using Corners = std::array<engine::Vector3, 4>;

  // What every renderer of a world shares: the enabled renderers, the portal cameras and the
  // cached camera components, the eye measurement and the master renderer.
  struct Statics {
    explicit Statics(engine::World& /*world*/) {}

    std::vector<PortalRenderer*> portalRendererInstances;  // in the order of enabling
    // Keyed by the instance id of the camera they belong to.
    std::unordered_map<int, engine::Ref<engine::Camera>> _reflectionCameras;
    std::unordered_map<int, engine::Ref<engine::CameraPipelineSettings>> _UacPerCameras;
    std::unordered_map<int, engine::Ref<engine::Skybox>> _SkyboxPerCameras;
    engine::InputDevice _centerEye;
    float _IPD = 0;
    engine::Vector3 _leftEyePosition;
    engine::Vector3 _rightEyePosition;
    engine::Ref<engine::Camera> _reflectionCamera;  // the portal camera of the pass under way
    engine::Ref<PortalRenderer> _master;            // the renderer that measures the eye distance
  };

  PortalRenderer();
  // Scene settings and event bindings only; the copy makes its own pool, covers and subscription.
  PortalRenderer(const PortalRenderer& other);
  ~PortalRenderer() override;

  static Statics& statics(engine::World& world) { return world.service<Statics>(); }
  Statics& statics() const { return statics(world()); }

  // --- Scene settings and state, in declaration order ---
  std::vector<engine::Ref<Portal>> Portals;
  int recursions = 2;  // portal levels rendered deep; clamped to at most 8 each frame
  engine::Vector2 textureSize{512, 512};
  bool useScreenScaleFactor = false;
  float screenScaleFactor = 0.5f;  // 0.01 to 1
  engine::RenderTextureFormat _renderTextureFormat = engine::RenderTextureFormat::Default;
  AA antiAliasing = AA::Low;
  bool disablePixelLights = true;
  int framesNeededToUpdate = 0;  // calls skipped between portal passes
  bool UseOcclusionCulling = true;
  engine::LayerMask RenderTheseLayers = engine::kAllLayers;
  engine::PipelineOption OpaqueTextureMode = engine::PipelineOption::Off;
  engine::PipelineOption DepthTextureMode = engine::PipelineOption::Off;
  bool RenderShadows = false;
  bool RenderPostProcessing = false;
  engine::Event<> onStartRendering;
  engine::Event<> onFinishedRendering;
  std::vector<std::unique_ptr<PooledPortalTexture>> _pooledTextures;
  int _frameCounter = 0;
  // The pool's fingerprint: a change of any of these flushes it.
  engine::RenderTextureFormat _oldRenderTextureFormat = engine::RenderTextureFormat::DefaultHDR;
  AA _oldAntiAliasing = AA::Low;
  int _oldTextureSize = 0;
  bool _oldUseScreenScaleFactor = true;
  float _oldScreenScaleFactor = 0.5f;
  bool _isMultipass = true;
  bool _UacAllowXRRendering = true;
  MatrixList cameraMatricesInOrder;
  engine::Ref<engine::CameraPipelineSettings> _uacRenderCam;
  engine::Ref<engine::CameraPipelineSettings> _uacReflectionCam;
  engine::Ref<engine::Skybox> _skyboxRenderCam;
  engine::Ref<engine::Skybox> _skyboxReflectionCam;
  bool disableRenderingWhileStillUpdatingMaterials = false;
  engine::Ref<Portal> _p;
  bool _frustumIntersectsWithPortal = false;
  Corners _frustumCornersLeft{};
  Corners _frustumCornersRight{};
  engine::Ref<engine::Mesh> _clippingPlaneMeshLeft;
  engine::Ref<engine::SceneObject> _clippingPlaneLeft;
  engine::Ref<engine::SceneObject> _clippingPlaneLeftForAR;
  engine::Ref<engine::Mesh> _clippingPlaneMeshRight;
  engine::Ref<engine::SceneObject> _clippingPlaneRight;
  engine::Ref<engine::SceneObject> _clippingPlaneRightForAR;
  engine::Ref<engine::Material> _clippingPlaneMaterial;
  engine::Ref<engine::Material> _depthMaterial;
  engine::Ref<Portal> _closestPortal;
  engine::Ref<engine::Camera> _currentRenderCamera;
  bool ARCompatible = false;

  // --- Set-up, portal cameras and the texture pool ---
  // The nearest usable portal of every enabled renderer of the world, or null.
  static Portal* FindClosestPortalInAllRenderers(engine::World& world, const engine::Vector3& pos);
  void CreatePortalCameras(engine::Camera& renderCamera, engine::Camera*& reflectionCamera);
  void GetUACData(engine::Camera& cam, engine::CameraPipelineSettings*& uac);
  void GetSkybox(engine::Camera& cam, engine::Skybox*& skybox);
  void GetFreeTexture(PooledPortalTexture*& textureOut, engine::StereoEye eye);

  // --- Path search ---
  void RecusiveFindPortalsInOrder(engine::Camera& renderCamera,
                                  MatrixList& cameraPortalMatricesInOrder, float previousDistance,
                                  int depth, engine::StereoEye eye, Portal* ignoreCullingForPortal,
                                  PortalSurface* parentSurface, PortalSurface* parentsParentSurface,
                                  PortalSurface* parentsParentsParentSurface,
                                  PortalSurface* parentsParentsParentsParentSurface);
  // How far the camera's near plane reaches beyond the portal's surface (0 when it does not).
  float FindNearClippingOffset(engine::Camera& renderCamera, Portal& portal,
                               const std::string& reason);
  // Only the first four points are read: r0→r1 and r0→r2 are the edges, r3 the far corner.
  engine::Vector3 ClosestPointOnRectangle(const Corners& rectanglePoints,
                                          const engine::Vector3& pointToCheck) const;
  static engine::Vector3 NearestPointOnLine(const engine::Vector3& linePnt,
                                            const engine::Vector3& lineDir,
                                            const engine::Vector3& pnt);

  // --- Rendering the list ---
  void RenderPortalCamera(engine::RenderContext& src, engine::Camera& reflectionCamera,
                          MatrixList& renderList, engine::StereoEye eye);

  // --- Near-plane cover ---
  void CreateClippingPlane();
  bool FrustumIntersectsWithPortal(engine::Camera& renderCamera, Portal& portal,
                                   Corners& frustumCorners, engine::StereoEye eye, bool deep);
  bool DrawClippingMesh(engine::Camera& renderCamera, Portal& portal, engine::StereoEye eye);

  // --- The per-camera pass, raised by the render pipeline for every camera ---
  void UpdateCamera(engine::RenderContext& src, engine::Camera& renderCamera);

 protected:
  void onEnable() override;
  void update() override;
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;

  engine::Matrix4x4 GetStereoProjectionMatrix(const engine::Camera& m_Camera,
                                              engine::StereoEye eye) const;

 private:
  void releaseEverything();
  void flushPool();
  // The headset renders in stereo.
  bool xrStereoEnabled() const;
  // Stereo rendering applies to the rendering camera of the pass.
  bool stereoApplies() const { return xrStereoEnabled() && _UacAllowXRRendering; }
  static bool usable(const Portal* portal);
  void setUpEye(engine::Camera& renderCamera, engine::Camera& reflectionCamera,
                engine::StereoEye eye);

  int cameraListener_ = 0;  // begin-camera-rendering subscription while enabled
};

}  // namespace Quendal::Luminarch
