// Renders one eye's render list, deepest views first, into pooled textures bound to the surfaces.
#include <limits>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_settings.h"
#include "engine/render/skybox.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"

namespace Quendal::Luminarch {

namespace {

// Same depth and the same four ancestors (by identity; none matches none).
bool samePlace(const CameraPortalMatrices& a, const CameraPortalMatrices& b) {
  return a.depth == b.depth && a.parentMirrorSurface.get() == b.parentMirrorSurface.get() &&
         a.parentsParentMirrorSurface.get() == b.parentsParentMirrorSurface.get() &&
         a.parentsParentsParentMirrorSurface.get() == b.parentsParentsParentMirrorSurface.get() &&
         a.parentsParentsParentsParentMirrorSurface.get() ==
             b.parentsParentsParentsParentMirrorSurface.get();
}

}  // namespace

void PortalRenderer::RenderPortalCamera(engine::RenderContext& src,
                                        engine::Camera& reflectionCamera, MatrixList& renderList,
                                        engine::StereoEye eye) {
  auto& quality = world().service<engine::QualitySettings>();
  const int pixelLightCount = quality.pixelLightCount();
  if (disablePixelLights) quality.setPixelLightCount(0);

  for (std::size_t i = 0; i < renderList.size(); ++i) {
    // Held by value: the nested render may run code that changes the list.
    const std::shared_ptr<CameraPortalMatrices> entry = renderList[i];
    PortalSurface* surface = entry->mirrorSurface.get();
    if (entry->depth >= recursions + 1) {
      if (surface != nullptr) {
        surface->UpdateMaterial(eye, nullptr, *this, entry->depth,
                                std::numeric_limits<float>::infinity());
      }
      continue;
    }

    PooledPortalTexture* tex = nullptr;
    GetFreeTexture(tex, eye);
    tex->matrices = entry;
    tex->liteLock = true;
    if (!entry->parentMirrorSurface) {
      // A new top-level subtree: the nested textures of the previous one are free again.
      for (const auto& pooled : _pooledTextures) pooled->liteLock = false;
      tex->fullLock = true;
    }
    const engine::Ref<engine::RenderTexture> texture = tex->texture;

    reflectionCamera.setTargetTexture(texture);
    reflectionCamera.setWorldToCameraMatrix(entry->worldToCameraMatrix);
    reflectionCamera.setProjectionMatrix(entry->projectionMatrix);
    reflectionCamera.transform().setPosition(entry->camPos);
    reflectionCamera.transform().setRotation(entry->camRot);
    reflectionCamera.setUseOcclusionCulling(UseOcclusionCulling);
    reflectionCamera.setCullingMatrix(entry->cullingMatrix);
    reflectionCamera.setNearClipPlane(entry->near);
    reflectionCamera.setFarClipPlane(entry->far);

    engine::Material* sky = surface != nullptr ? surface->CustomSkybox.get() : nullptr;
    if (sky == nullptr) {
      engine::Skybox* renderSky = nullptr;
      if (engine::Camera* renderCamera = _currentRenderCamera.get())
        GetSkybox(*renderCamera, renderSky);
      _skyboxRenderCam = renderSky;
      if (renderSky != nullptr) sky = renderSky->material();
    }
    engine::Skybox* reflectionSky = nullptr;
    GetSkybox(reflectionCamera, reflectionSky);
    _skyboxReflectionCam = reflectionSky;
    if (reflectionSky != nullptr) reflectionSky->setMaterial(sky);

    src.pipeline().renderSingleCamera(src, reflectionCamera);

    if (surface != nullptr)
      surface->UpdateMaterial(eye, texture.get(), *this, entry->depth, entry->distance);

    // Same-level surfaces get their own views back, also where a deeper entry of the same surface
    // was bound after them, so the next ancestor rendered sees each with its own view.
    for (std::size_t j = 0; j < renderList.size(); ++j) {
      if (j == i) continue;
      const CameraPortalMatrices& x = *renderList[j];
      if (!samePlace(x, *entry)) continue;
      PortalSurface* xSurface = x.mirrorSurface.get();
      for (const auto& pooled : _pooledTextures) {
        const CameraPortalMatrices* m = pooled->matrices.get();
        if (pooled->eye != eye || m == nullptr || m->mirrorSurface.get() != xSurface ||
            !samePlace(*m, x))
          continue;
        if (xSurface != nullptr)
          xSurface->UpdateMaterial(eye, pooled->texture.get(), *this, x.depth, x.distance);
        break;
      }
    }

    reflectionCamera.setUseOcclusionCulling(true);
  }

  for (const auto& pooled : _pooledTextures) {
    pooled->liteLock = false;
    pooled->fullLock = false;
  }
  if (disablePixelLights) quality.setPixelLightCount(pixelLightCount);
}

}  // namespace Quendal::Luminarch
