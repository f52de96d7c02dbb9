// Set-up of the portal renderer: its life cycle, the shared portal cameras, the per-camera
// component caches and the texture pool.
#include "portal/portal_renderer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_texture_pool.h"
#include "engine/render/skybox.h"
#include "portal/portal.h"
#include "portal/portal_surface.h"
#include "xr/runtime.h"

namespace Quendal::Luminarch {

using engine::Camera;
using engine::HideFlags;
using engine::Vector3;

PortalRenderer::PortalRenderer() = default;

// Copies settings only. The listener, the pooled textures and the clipping planes are left out
// because releaseEverything() removes or destroys them; if they were shared, disabling the copy
// would take them from the original.
PortalRenderer::PortalRenderer(const PortalRenderer& other)
    : Component(other),
      Portals(other.Portals),
      recursions(other.recursions),
      textureSize(other.textureSize),
      useScreenScaleFactor(other.useScreenScaleFactor),
      screenScaleFactor(other.screenScaleFactor),
      _renderTextureFormat(other._renderTextureFormat),
      antiAliasing(other.antiAliasing),
      disablePixelLights(other.disablePixelLights),
      framesNeededToUpdate(other.framesNeededToUpdate),
      UseOcclusionCulling(other.UseOcclusionCulling),
      RenderTheseLayers(other.RenderTheseLayers),
      OpaqueTextureMode(other.OpaqueTextureMode),
      DepthTextureMode(other.DepthTextureMode),
      RenderShadows(other.RenderShadows),
      RenderPostProcessing(other.RenderPostProcessing),
      onStartRendering(other.onStartRendering),
      onFinishedRendering(other.onFinishedRendering),
      disableRenderingWhileStillUpdatingMaterials(
          other.disableRenderingWhileStillUpdatingMaterials),
      ARCompatible(other.ARCompatible) {}

PortalRenderer::~PortalRenderer() = default;

bool PortalRenderer::usable(const Portal* portal) {
  // The null test has to come first. Callers may dereference PortalSurface once this has returned
  // true.
  return portal != nullptr && portal->PortalSurface && portal->isActiveAndEnabled();
}

bool PortalRenderer::xrStereoEnabled() const {
  // findService() may give null where no runtime is present, which counts as stereo being off.
  const auto* runtime = world().findService<xr::Runtime>();
  return runtime != nullptr && runtime->stereoEnabled();
}

engine::Matrix4x4 PortalRenderer::GetStereoProjectionMatrix(const Camera& m_Camera,
                                                            engine::StereoEye eye) const {
  return m_Camera.stereoProjectionMatrix(eye);
}

// --- Life cycle ---

void PortalRenderer::onEnable() {
  world().application().setTargetFrameRate(-1);
  statics().portalRendererInstances.push_back(this);
  // The listener captures a bare this, so it must be removed before the renderer goes away;
  // releaseEverything() does that on disable and on destroy.
  cameraListener_ = world().service<engine::RenderPipeline>().beginCameraRendering.addListener(
      [this](engine::RenderContext& context, Camera& camera) { UpdateCamera(context, camera); });
  CreateClippingPlane();
}

void PortalRenderer::update() {
  for (const engine::Ref<Portal>& portal : Portals) {
    // Written again each frame, so for a portal listed by several renderers the one updated last
    // wins.
    if (Portal* p = portal.get()) p->MyRenderer = this;
  }

  const int sum = static_cast<int>(textureSize.x) + static_cast<int>(textureSize.y);
  // Pooled textures were made with the old settings. When a change is noticed the pool is emptied,
  // and GetFreeTexture() builds new ones as they are asked for.
  if (sum != _oldTextureSize || screenScaleFactor != _oldScreenScaleFactor ||
      antiAliasing != _oldAntiAliasing || _renderTextureFormat != _oldRenderTextureFormat ||
      useScreenScaleFactor != _oldUseScreenScaleFactor) {
    _oldTextureSize = sum;
    _oldScreenScaleFactor = screenScaleFactor;
    _oldAntiAliasing = antiAliasing;
    _oldRenderTextureFormat = _renderTextureFormat;
    _oldUseScreenScaleFactor = useScreenScaleFactor;
    flushPool();
  }

  // Caps values set from outside: 12 becomes 8 at the next update(), while smaller values pass
  // unchanged.
  recursions = std::min(recursions, 8);
}

void PortalRenderer::flushPool() {
  // Destroyed outright rather than handed back: nobody else could use them at the old settings.
  for (const auto& entry : _pooledTextures) {
    if (engine::RenderTexture* t = entry->texture.get()) world().destroyImmediate(*t);
  }
  // Frees the entries themselves, so a pointer handed out by GetFreeTexture() must not be kept
  // across a flush.
  _pooledTextures.clear();
}

void PortalRenderer::lateUpdate() {
  const auto* runtime = world().findService<xr::Runtime>();
  if (runtime == nullptr || !runtime->stereoEnabled()) return;
  _isMultipass = runtime->isMultipass();
  // The surfaces' positions are refreshed here for multipass stereo only; in other modes this
  // method leaves them alone.
  if (!_isMultipass) return;
  const auto& cameras = statics()._reflectionCameras;
  const bool anyPortalCamera = std::any_of(cameras.begin(), cameras.end(),
                                           [](const auto& entry) { return bool(entry.second); });
  // Nothing to do until CreatePortalCameras() has made a camera that still exists. The map is
  // shared, so a camera made through another renderer counts too.
  if (!anyPortalCamera) return;
  const Camera* mainCamera = Camera::main(world());
  if (mainCamera == nullptr) return;
  const Vector3 position = mainCamera->transform().position();
  const Vector3 right = mainCamera->transform().right();
  for (const engine::Ref<Portal>& portal : Portals) {
    const Portal* p = portal.get();
    if (p == nullptr) continue;
    if (PortalSurface* surface = p->PortalSurface.get())
      surface->UpdatePositionsInMaterial(position, right);
  }
}

void PortalRenderer::onDisable() { releaseEverything(); }

// What this renderer owns is gone by now, but portal cameras other renderers made since go too.
void PortalRenderer::onDestroy() { releaseEverything(); }

// Runs on disable and again on destroy, so it has to stand being repeated: lists are cleared and
// references reset at the end, which leaves a second pass nothing of this renderer's own to
// destroy.
void PortalRenderer::releaseEverything() {
  engine::World& w = world();
  Statics& s = statics();
  std::erase(s.portalRendererInstances, this);
  // Looked up with findService() because the pipeline may already be gone when the world is torn
  // down.
  if (auto* pipeline = w.findService<engine::RenderPipeline>()) {
    pipeline->beginCameraRendering.removeListener(cameraListener_);
  }
  cameraListener_ = 0;
  // The master slot is shared; it is emptied only if this renderer holds it.
  if (s._master == this) s._master.reset();

  engine::Object* covers[] = {_clippingPlaneMeshLeft.get(),   _clippingPlaneLeft.get(),
                              _clippingPlaneMeshRight.get(),  _clippingPlaneRight.get(),
                              _clippingPlaneMaterial.get(),   _clippingPlaneLeftForAR.get(),
                              _clippingPlaneRightForAR.get(), _depthMaterial.get()};
  if (w.application().isPlaying()) {
    // These cameras are shared by all renderers in the world, so disabling one renderer removes
    // them for the others too. CreatePortalCameras() makes a new one when it next finds no live
    // entry.
    for (const auto& entry : s._reflectionCameras) {
      if (Camera* c = entry.second.get()) w.destroy(c->sceneObject());
    }
    for (const auto& entry : _pooledTextures) {
      if (engine::RenderTexture* t = entry->texture.get()) w.destroy(*t);
    }
    for (engine::Object* o : covers) {
      if (o != nullptr) w.destroy(*o);
    }
  } else {
    for (const auto& entry : _pooledTextures) {
      if (engine::RenderTexture* t = entry->texture.get()) w.destroyImmediate(*t);
    }
    for (const auto& entry : s._reflectionCameras) {
      if (Camera* c = entry.second.get()) w.destroyImmediate(c->sceneObject());
    }
    for (engine::Object* o : covers) {
      // An earlier destroy in this loop may already have taken it (a twin with its mesh).
      if (o != nullptr && o->isAlive()) w.destroyImmediate(*o);
    }
  }

  _pooledTextures.clear();
  s._reflectionCameras.clear();
  // Both caches are keyed by camera instance id and hold entries for the portal cameras just
  // destroyed. Entries for other cameras go as well and are looked up afresh on demand.
  s._UacPerCameras.clear();
  s._SkyboxPerCameras.clear();
  _uacReflectionCam.reset();
  _uacRenderCam.reset();
  _clippingPlaneMeshLeft.reset();
  _clippingPlaneLeft.reset();
  _clippingPlaneLeftForAR.reset();
  _clippingPlaneMeshRight.reset();
  _clippingPlaneRight.reset();
  _clippingPlaneRightForAR.reset();
  _clippingPlaneMaterial.reset();
  _depthMaterial.reset();
}

// --- Look-ups ---

Portal* PortalRenderer::FindClosestPortalInAllRenderers(engine::World& world, const Vector3& pos) {
  Portal* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  // The list holds plain pointers, which is why releaseEverything() takes a renderer out before it
  // goes away.
  for (const PortalRenderer* renderer : statics(world).portalRendererInstances) {
    for (const engine::Ref<Portal>& portal : renderer->Portals) {
      Portal* p = portal.get();
      if (!usable(p)) continue;
      // Measures to the nearest point of the flattened surface and not to its centre, so a wide
      // portal whose edge is close can beat a small one whose centre is nearer.
      const Vector3 q = p->PortalSurface->ClosestPointOnBoundsFlattenedToPlane(pos);
      const float distance = (pos - q).magnitude();
      // The strict comparison keeps the first portal found when two are equally far. With no
      // usable portal the result stays null.
      if (distance < bestDistance) {
        best = p;
        bestDistance = distance;
      }
    }
  }
  return best;
}

// Keeps one portal camera per render camera, keyed by the render camera's instance id. A live one
// is returned at once, before any of the set-up below; an entry whose camera was destroyed is
// replaced.
void PortalRenderer::CreatePortalCameras(Camera& renderCamera, Camera*& reflectionCamera) {
  Statics& s = statics();
  if (auto it = s._reflectionCameras.find(renderCamera.instanceId());
      it != s._reflectionCameras.end()) {
    if (Camera* existing = it->second.get()) {
      reflectionCamera = existing;
      return;
    }
  }

  engine::SceneObject& object =
      world().createObject("Portal Camera for " + renderCamera.sceneObject().name());
  auto& camera = object.addComponent<Camera>();
  auto& skybox = object.addComponent<engine::Skybox>();
  camera.setUseOcclusionCulling(true);
  camera.setEnabled(false);  // renders only when asked to draw one view
  object.transform().setPositionAndRotation(transform().position(), transform().rotation());
  // Stored now, so GetSkybox() finds it in the cache without searching the camera's components.
  s._SkyboxPerCameras[camera.instanceId()] = skybox;

  engine::CameraPipelineSettings* renderUac = nullptr;
  GetUACData(renderCamera, renderUac);
  _uacRenderCam = renderUac;
  // The portal camera gets pipeline settings only if the render camera has them. XR rendering
  // follows the render camera, while depth, opaque texture, post-processing and shadows follow
  // this renderer's settings at the moment of creation.
  if (renderUac != nullptr) {
    auto& uac = object.addComponent<engine::CameraPipelineSettings>();
    _uacReflectionCam = uac;
    uac.setRequiresDepthOption(DepthTextureMode);
    uac.setRequiresOpaqueOption(OpaqueTextureMode);
    uac.setRenderPostProcessing(RenderPostProcessing);
    uac.setRenderShadows(RenderShadows);
    uac.setAllowXRRendering(renderUac->allowXRRendering());
  }

  object.setHideFlags(HideFlags::HideAndDontSave);
  s._reflectionCameras[renderCamera.instanceId()] = camera;
  reflectionCamera = &camera;
}

void PortalRenderer::GetUACData(Camera& cam, engine::CameraPipelineSettings*& uac) {
  auto& cache = statics()._UacPerCameras;
  if (auto it = cache.find(cam.instanceId()); it != cache.end()) {
    uac = it->second.get();
    return;
  }
  uac = cam.getComponent<engine::CameraPipelineSettings>();
  // A miss is cached too, as null, so a camera without the component is not searched again until
  // releaseEverything() clears the cache.
  cache.emplace(cam.instanceId(), uac);
}

void PortalRenderer::GetSkybox(Camera& cam, engine::Skybox*& skybox) {
  auto& cache = statics()._SkyboxPerCameras;
  if (auto it = cache.find(cam.instanceId()); it != cache.end()) {
    skybox = it->second.get();
    return;
  }
  // Works like GetUACData(), including the cached null for a camera that has no skybox.
  skybox = cam.getComponent<engine::Skybox>();
  cache.emplace(cam.instanceId(), skybox);
}

// Hands out the first unlocked texture made for the same eye, or adds one to the pool. No lock is
// set here: until the caller locks the entry, another call for that eye returns the same texture.
void PortalRenderer::GetFreeTexture(PooledPortalTexture*& textureOut, engine::StereoEye eye) {
  for (const auto& entry : _pooledTextures) {
    if (!entry->fullLock && !entry->liteLock && entry->eye == eye) {
      textureOut = entry.get();
      return;
    }
  }

  // Entries are held by unique_ptr, so the pointer given to the caller stays valid when the vector
  // grows and moves its elements.
  auto& entry = _pooledTextures.emplace_back(std::make_unique<PooledPortalTexture>());
  entry->eye = eye;
  if (useScreenScaleFactor && screenScaleFactor > 0) {
    const auto& pipeline = world().service<engine::RenderPipeline>();
    // Overwrites the textureSize setting itself: a factor of 0.5 on a 1920 by 1080 screen stores
    // 960 by 540. The next update() compares against this new size.
    textureSize = {screenScaleFactor * static_cast<float>(pipeline.screenWidth()),
                   screenScaleFactor * static_cast<float>(pipeline.screenHeight())};
  }
  engine::RenderTextureDescriptor descriptor;
  // The cast drops fractions: 0.75 of a width of 1366 is 1024.5 and gives 1024.
  descriptor.width = static_cast<int>(textureSize.x);
  descriptor.height = static_cast<int>(textureSize.y);
  descriptor.format = _renderTextureFormat;
  descriptor.depthBits = 1;
  descriptor.antiAliasing = static_cast<int>(antiAliasing);
  descriptor.useMipMap = false;
  descriptor.autoGenerateMips = false;
  engine::RenderTexture* texture =
      world().service<engine::RenderTexturePool>().getTemporary(descriptor);
  texture->setWrapMode(engine::TextureWrapMode::Mirror);
  texture->setFilterMode(engine::FilterMode::Trilinear);
  texture->setAnisoLevel(9);
  // The new entry is already counted, so numbering starts at 1: an object named Main gets
  // _TexMain_1 first. After a flush it starts over.
  texture->setName("_Tex" + sceneObject().name() + "_" + std::to_string(_pooledTextures.size()));
  texture->setHideFlags(HideFlags::HideAndDontSave);
  entry->texture = texture;
  textureOut = entry.get();
}

}  // namespace Quendal::Luminarch
