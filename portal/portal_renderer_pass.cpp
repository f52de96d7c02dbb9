// The renderer's work for one rendering camera and one frame, raised by the render pipeline just
// before that camera draws.
#include <limits>

#include "engine/core/world.h"
#include "engine/input/input_devices.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"

namespace Quendal::Luminarch {

using engine::Camera;
using engine::StereoEye;
using engine::Vector3;

// Gives the portal camera the pose, view matrix and projection of one eye. It depends on _IPD
// being measured already: 0.064 puts the left eye 0.032 against the camera's right axis and the
// right eye 0.032 along it.
void PortalRenderer::setUpEye(Camera& renderCamera, Camera& reflectionCamera, StereoEye eye) {
  engine::Transform& rendering = renderCamera.transform();
  const Vector3 pR = rendering.position();
  const float half = statics()._IPD * 0.5f;
  rendering.setPosition(pR + rendering.right() * (eye == StereoEye::Left ? -half : half));
  reflectionCamera.transform().setPositionAndRotation(rendering.position(), rendering.rotation());
  // The view matrix is read while the rendering camera still stands at the eye; the next line puts
  // it back, since the rest of the pass works from its original position.
  reflectionCamera.setWorldToCameraMatrix(renderCamera.worldToCameraMatrix());
  rendering.setPosition(pR);
  reflectionCamera.setProjectionMatrix(renderCamera.stereoProjectionMatrix(eye));
}

// Finds the closest portal, stops if no surface is visible, sets up the portal camera, then
// searches and renders once per eye and finally places the near-plane covers. The early exits
// raise neither event.
void PortalRenderer::UpdateCamera(engine::RenderContext& src, Camera& renderCamera) {
  Statics& s = statics();
  // Gives up the master role so that another renderer can claim it in its own pass. Calls skipped
  // by the frame counter do not come through here and keep the role.
  auto earlyEnd = [&] {
    if (s._master == this) s._master.reset();
  };

  const bool tagged =
      renderCamera.compareTag("MainCamera") || renderCamera.compareTag("SpectatorCamera");
  if (!tagged || !enabled() || !renderCamera.isAlive() || Portals.empty()) {
    earlyEnd();
    return;
  }

  // The counter belongs to the renderer and counts the calls of every rendering camera.
  if (_frameCounter >= 1) {
    --_frameCounter;
    return;
  }
  // FrustumIntersectsWithPortal takes its near distance from this camera, and RenderPortalCamera
  // takes its fallback sky from it.
  _currentRenderCamera = renderCamera;
  _frameCounter = framesNeededToUpdate;

  // Covers are hidden first, so they stay off if the pass ends early and do not show up in the
  // portal views. DrawClippingMesh turns on those still needed.
  if (engine::SceneObject* left = _clippingPlaneLeft.get()) {
    _frustumIntersectsWithPortal = false;
    left->setActive(false);
    for (engine::SceneObject* cover : {_clippingPlaneRight.get(), _clippingPlaneLeftForAR.get(),
                                       _clippingPlaneRightForAR.get()}) {
      if (cover != nullptr) cover->setActive(false);
    }
  }

  const Vector3 cameraPosition = renderCamera.transform().position();
  auto distanceTo = [&](const PortalSurface& surface) {
    return (cameraPosition - surface.ClosestPointOnBoundsFlattenedToPlane(cameraPosition))
        .magnitude();
  };

  _closestPortal.reset();
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < Portals.size(); ++i) {
    _p = Portals[i];
    Portal* portal = _p.get();
    if (!usable(portal)) continue;
    const float d = distanceTo(*portal->PortalSurface);
    // The strict comparison lets the earlier portal in the list win a tie. With no usable portal
    // best stays at the maximum, so nearPortal below becomes null.
    if (d < best) {
      _closestPortal = portal;
      best = d;
    }
  }

  // The near plane reaches into the closest portal.
  Portal* nearPortal = renderCamera.nearClipPlane() > best ? _closestPortal.get() : nullptr;

  // The same margin as in FrustumIntersectsWithPortal. The eye distance is measured further down,
  // so this uses the value of an earlier pass, or 0 before the first measurement.
  const float offset = s._IPD * 0.5f + renderCamera.nearClipPlane() + 0.05f;
  bool anyVisible = false;
  for (std::size_t i = 0; i < Portals.size() && !anyVisible; ++i) {
    _p = Portals[i];
    Portal* portal = _p.get();
    if (!usable(portal)) continue;
    anyVisible =
        portal->PortalSurface->VisibleFromCamera(renderCamera, false, offset, portal == nearPortal);
  }
  if (!anyVisible) {
    earlyEnd();
    return;
  }

  // In this mode the surfaces are updated with no texture, at depth 1 and for the left eye only,
  // and no portal camera is made or rendered.
  if (disableRenderingWhileStillUpdatingMaterials) {
    for (std::size_t i = 0; i < Portals.size(); ++i) {
      _p = Portals[i];
      Portal* portal = _p.get();
      if (!usable(portal)) continue;
      PortalSurface& surface = *portal->PortalSurface;
      surface.UpdateMaterial(StereoEye::Left, nullptr, *this, 1, distanceTo(surface));
    }
    earlyEnd();
    return;
  }

  // --- The portal camera of this rendering camera ---
  if (!s._master) s._master = this;
  Camera* reflection = nullptr;
  CreatePortalCameras(renderCamera, reflection);
  s._reflectionCamera = reflection;
  // The copy takes over the rendering camera's settings, so the culling mask and the mono setting
  // have to come after it.
  reflection->copyFrom(renderCamera);
  reflection->setCullingMask(RenderTheseLayers);
  // Each portal view is one picture of one eye: the portal camera draws it mono into its texture.
  reflection->setStereoEnabled(false);

  engine::CameraPipelineSettings* renderUac = nullptr;
  engine::CameraPipelineSettings* reflectionUac = nullptr;
  GetUACData(renderCamera, renderUac);
  GetUACData(*reflection, reflectionUac);
  _uacRenderCam = renderUac;
  _uacReflectionCam = reflectionUac;
  if (renderUac != nullptr) {
    // This has to be known before the eye measurement and the first stereoApplies() call, which
    // both depend on it. A camera without the settings component counts as allowing stereo.
    _UacAllowXRRendering = renderUac->allowXRRendering();
    if (reflectionUac != nullptr) {
      reflectionUac->setRequiresDepthOption(DepthTextureMode);
      reflectionUac->setRequiresOpaqueOption(OpaqueTextureMode);
      reflectionUac->setRenderPostProcessing(RenderPostProcessing);
      reflectionUac->setRenderShadows(RenderShadows);
    }
  } else {
    _UacAllowXRRendering = true;
  }

  const float cameraScale = renderCamera.transform().lossyScale().x;
  // Only the master measures; other renderers reuse the shared result. Eyes 0.064 apart under a
  // camera scaled by 2 give 0.128, a distance in world units.
  if (xrStereoEnabled() && s._master == this && _UacAllowXRRendering) {
    if (const auto* devices = world().findService<engine::InputDevices>()) {
      s._centerEye = devices->getDeviceAtNode(engine::XRNode::CenterEye);
    }
    s._centerEye.tryGetFeatureValue(engine::CommonUsages::leftEyePosition, s._leftEyePosition);
    s._centerEye.tryGetFeatureValue(engine::CommonUsages::rightEyePosition, s._rightEyePosition);
    s._IPD = (s._leftEyePosition - s._rightEyePosition).magnitude() * cameraScale;
  }

  // Once per pass; the searches multiply it further.
  reflection->transform().setLocalScale(Vector3::one() * cameraScale);

  if (stereoApplies()) {
    setUpEye(renderCamera, *reflection, StereoEye::Left);
  } else {
    reflection->transform().setPositionAndRotation(renderCamera.transform().position(),
                                                   renderCamera.transform().rotation());
    reflection->setWorldToCameraMatrix(renderCamera.worldToCameraMatrix());
    reflection->setProjectionMatrix(renderCamera.projectionMatrix());
  }

  cameraMatricesInOrder.clear();
  onStartRendering.invoke();
  // Distance 0, depth 1 and no parent surfaces mark the top level of the search. The list must be
  // empty here because the search fills it for one eye at a time.
  RecusiveFindPortalsInOrder(renderCamera, cameraMatricesInOrder, 0, 1, StereoEye::Left, nearPortal,
                             nullptr, nullptr, nullptr, nullptr);
  // Fetched again through the shared handle, because the listeners of onStartRendering have run
  // since it was set.
  if (Camera* camera = s._reflectionCamera.get()) {
    RenderPortalCamera(src, *camera, cameraMatricesInOrder, StereoEye::Left);
  }

  if (stereoApplies()) {
    if (Camera* camera = s._reflectionCamera.get()) {
      // Rendering the left list leaves the portal camera at the pose of its last entry, so it is
      // set up afresh before the right eye's search.
      setUpEye(renderCamera, *camera, StereoEye::Right);
      cameraMatricesInOrder.clear();
      RecusiveFindPortalsInOrder(renderCamera, cameraMatricesInOrder, 0, 1, StereoEye::Right,
                                 nearPortal, nullptr, nullptr, nullptr, nullptr);
      RenderPortalCamera(src, *camera, cameraMatricesInOrder, StereoEye::Right);
    }
    for (std::size_t i = 0; i < Portals.size(); ++i) {
      _p = Portals[i];
      if (usable(_p.get())) _p->PortalSurface->TurnOffForceEye();
    }
  } else if (_isMultipass) {
    for (std::size_t i = 0; i < Portals.size(); ++i) {
      _p = Portals[i];
      if (usable(_p.get())) _p->PortalSurface->ForceLeftEye();
    }
  }

  Portal* closest = _closestPortal.get();
  if (closest != nullptr && _clippingPlaneLeft) {
    const bool xr = xrStereoEnabled() && _UacAllowXRRendering;
    // The covers come after both eyes are rendered, so the blend and textures read from the
    // surface below are those in place at the end of this pass.
    const bool drawnFirst =
        DrawClippingMesh(renderCamera, *closest, xr ? StereoEye::Left : StereoEye::Mono);
    const bool drawnRight = xr && DrawClippingMesh(renderCamera, *closest, StereoEye::Right);
    engine::Material* material = _clippingPlaneMaterial.get();
    const PortalSurface* surface = closest->PortalSurface.get();
    // One visible cover is enough to need the shared material. Without stereo, _TexRight and
    // _ForceEye keep their earlier values.
    if ((drawnFirst || drawnRight) && material != nullptr && surface != nullptr) {
      material->setColor("_FadeColor", surface->BlendColor);
      material->setFloat("_FadeColorBlend", surface->_currentDistanceBlend);
      material->setTexture("_TexLeft", surface->_currentTexLeft);
      if (xr) {
        material->setTexture("_TexRight", surface->_currentTexRight);
        material->setInt("_ForceEye", -1);
      }
    }
    // DrawClippingMesh may activate a cover and still return false when fewer than three points
    // lie beyond the surface, so the leftovers are hidden here, each eye on its own.
    if (!drawnFirst) {
      if (engine::SceneObject* o = _clippingPlaneLeft.get()) o->setActive(false);
      if (engine::SceneObject* o = _clippingPlaneLeftForAR.get()) o->setActive(false);
    }
    if (!drawnRight) {
      if (engine::SceneObject* o = _clippingPlaneRight.get()) o->setActive(false);
      if (engine::SceneObject* o = _clippingPlaneRightForAR.get()) o->setActive(false);
    }
  }

  onFinishedRendering.invoke();
}

}  // namespace Quendal::Luminarch
