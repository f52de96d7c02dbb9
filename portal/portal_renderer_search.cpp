// The portal path search: for one eye, every view through the renderer's portals and, through
// them, further portals, each as one render-list entry with the matrices the portal camera needs.
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "engine/math/format.h"
#include "engine/math/mathf.h"
#include "engine/math/plane.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/portal_utils.h"
#include "portal/transform_through_portal.h"

namespace Quendal::Luminarch {

using engine::Camera;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::StereoEye;
using engine::Vector3;
using engine::Vector4;

// One shared camera, _reflectionCamera, is carried through portal after portal: each pass of the
// loop moves it to the partner's side, recurses from there and puts it back, so it must already
// stand at the starting view when depth 1 begins. An entry for a rendered view is appended only
// after its own recursion returns, so deeper views come earlier in the list than the view that
// shows them. With recursions = 2, depths 1 to 3 can add entries and the call for depth 4 returns
// at once.
void PortalRenderer::RecusiveFindPortalsInOrder(
    Camera& renderCamera, MatrixList& cameraPortalMatricesInOrder, float previousDistance,
    int depth, StereoEye eye, Portal* ignoreCullingForPortal, PortalSurface* parentSurface,
    PortalSurface* parentsParentSurface, PortalSurface* parentsParentsParentSurface,
    PortalSurface* parentsParentsParentsParentSurface) {
  Camera* camera = statics()._reflectionCamera.get();
  if (camera == nullptr) return;
  // The search steers this camera through its transform, so a view matrix set on it earlier must
  // not stay in force when worldToCameraMatrix() is read below.
  camera->resetWorldToCameraMatrix();
  if (depth > recursions + 1) return;

  const bool stereo = stereoApplies();
  engine::Transform& cameraTransform = camera->transform();
  const float savedNear = camera->nearClipPlane();
  const Vector3 c0 = cameraTransform.position();
  const Quaternion savedRot = cameraTransform.rotation();
  const Matrix4x4 savedProj =
      stereo ? camera->stereoProjectionMatrix(eye) : camera->projectionMatrix();

  for (std::size_t i = 0; i < Portals.size(); ++i) {
    _p = Portals[i];
    Portal* portal = _p.get();
    if (!usable(portal) || !portal->OtherPortal) continue;
    PortalSurface& surface = *portal->PortalSurface;

    const float nearOffset =
        depth == 1 ? FindNearClippingOffset(*camera, *portal, "recusiveFind") : 0.0f;
    // Distance is ignored here because the limit is checked below against the whole path, not this
    // leg alone. Passing true also keeps the call from writing the end-of-fade values as a side
    // effect.
    if (!surface.VisibleFromCamera(*camera, true, nearOffset, portal == ignoreCullingForPortal))
      continue;

    // Path length adds up over the levels: 2 to the first surface and 2.5 from the moved camera to
    // the next make 4.5, still inside the default limit of 5; a second leg of 3.5 would exceed it.
    const float myDistance =
        previousDistance + (c0 - surface.ClosestPointOnBoundsFlattenedToPlane(c0)).magnitude();
    if (world().logger().enabled()) {  // skip composing a line that would be dropped
      world().logger().info(portal->sceneObject().name() + " : " + std::to_string(depth) + " : " +
                            engine::toString(nearOffset) +
                            " previousDistance: " + engine::toString(previousDistance) +
                            " myDistance: " + engine::toString(myDistance));
    }

    // The entry made here carries depth recursions + 1, the depth at which
    // PortalSurface::UpdateMaterial writes the end values and takes no texture. Nothing behind
    // this surface is searched.
    if (!(myDistance <= surface.maxRenderingDistance)) {
      // Too far along the path (or not a number): the surface only gets its end-of-fade look.
      cameraPortalMatricesInOrder.push_back(std::make_shared<CameraPortalMatrices>(
          Matrix4x4::identity(), Matrix4x4::identity(), Matrix4x4::identity(), &surface, true,
          Vector3::zero(), Quaternion::identity(), 0.1f, 10.0f, recursions + 1, myDistance,
          parentSurface, parentsParentSurface, parentsParentsParentSurface,
          parentsParentsParentsParentSurface));
      continue;
    }

    Portal* entryPortal = surface.GetPortal();
    Portal* partnerPortal = entryPortal != nullptr ? entryPortal->OtherPortal.get() : nullptr;
    PortalSurface* partner =
        partnerPortal != nullptr ? partnerPortal->PortalSurface.get() : nullptr;
    if (entryPortal == nullptr || partnerPortal == nullptr || partner == nullptr) return;

    PortalSurface* windowSurface = entryPortal->PortalSurface.get();
    // This is a reference to the surface's own buffer, edited in place below. It has to be used up
    // before the recursion, where the same surface may be fitted again and overwrite it.
    Corners& rect = (windowSurface != nullptr ? *windowSurface : surface)
                        .ShrinkPointsToBounds(*camera, 0, false);
    // Held in camera space across the move, the corners land on the partner surface.
    for (Vector3& corner : rect) corner = cameraTransform.inverseTransformPoint(corner);

    const engine::Transform& entry = surface.transform();
    const engine::Transform& exit = partner->transform();
    const Vector3 c = TransformThroughPortal::point(entry, exit, c0);
    const Quaternion q = TransformThroughPortal::rotation(entry, exit, savedRot);
    const float k = TransformThroughPortal::scaleRatio(entry, exit);
    cameraTransform.setPositionAndRotation(c, q);
    // The scale must be set before the corners go back to world space: with k = 2, a corner held
    // in camera space comes out twice as far from the camera as it was.
    cameraTransform.setLocalScale(cameraTransform.localScale() * k);
    for (Vector3& corner : rect) corner = cameraTransform.transformPoint(corner);

    const Vector3 n = (-exit.forward()).normalized();
    const Vector3 pD = exit.position();

    const Vector3 p = ClosestPointOnRectangle(rect, c);
    // The angle lies between the camera's forward and the direction to p, so distance times cosine
    // is the depth of p along the view axis: a point 2 away at 60 degrees has depth 1.
    const float angle = Vector3::angle(c - p, c - (c + cameraTransform.forward()));
    // Depth 1 with the default offset gives 1 - 0.01 - 0.002 = 0.988, just short of the window.
    // When the window is very close or beside the camera, 80% of the rendering camera's near
    // distance takes over, which keeps the near plane from reaching zero or going negative.
    const float near =
        std::max(surface.clippingPlaneOffset +
                     ((c - p).magnitude() * std::cos(angle * engine::mathf::kPi / 180.0f) - 0.01f),
                 renderCamera.nearClipPlane() * 0.8f);
    const float far = renderCamera.farClipPlane();
    camera->setNearClipPlane(near);

    Matrix4x4 projection =
        stereo ? camera->stereoProjectionMatrix(eye) : camera->projectionMatrix();
    // The two depth terms are rewritten so that they match exactly the near and far stored in the
    // entry, whatever range the camera's own matrix was built with.
    projection(2, 2) = (near + far) / (near - far);
    projection(2, 3) = near * (far + far) / (near - far);

    // Signed distance of the moved camera from the partner's plane, negative behind the surface:
    // one unit behind gives -1.
    const float h = -Vector3::dot(exit.forward(), c - pD);
    const Matrix4x4 view = camera->worldToCameraMatrix();

    // With a near distance of 0.3 and the default 0.02, the oblique plane is used only when the
    // camera is more than 0.32 behind the partner; closer than that the ordinary near plane stays.
    if (surface.requireObliqueProjectionMatrix &&
        h < -(renderCamera.nearClipPlane() + surface.nearDistanceToStartDisablingObliquePM)) {
      // Planes go to camera space by the inverse transpose of the view matrix, not by the view
      // matrix itself. The default offset of -0.002 moves the plane 0.002 against n, towards a
      // camera behind it.
      const Vector4 worldPlane{n.x, n.y, n.z, -Vector3::dot(n, pD) - surface.clippingPlaneOffset};
      PortalUtils::MakeProjectionMatrixOblique(projection, view.inverse().transpose() * worldPlane);
    }

    Matrix4x4 culling;
    // A frustum through the window corners collapses as the eye nears their plane, so it is built
    // only from more than 0.01 behind.
    if (h < -0.01f && UseOcclusionCulling) {
      culling = PortalUtils::OffAxisProjectionMatrix(near, renderCamera.farClipPlane(), rect[0],
                                                     rect[1], rect[2], c);
    } else {
      Matrix4x4 plain = stereo ? camera->stereoProjectionMatrix(eye) : camera->projectionMatrix();
      const float nr = renderCamera.nearClipPlane();
      const float fr = renderCamera.farClipPlane();
      plain(2, 2) = (nr + fr) / (nr - fr);
      plain(2, 3) = 2.0f * fr * nr / (nr - fr);
      culling = plain * view;
    }

    // The nested call reads the moved camera as its starting point and myDistance as the path so
    // far. The parents shift by one place, and the oldest drops out.
    RecusiveFindPortalsInOrder(renderCamera, cameraPortalMatricesInOrder, myDistance, depth + 1,
                               eye, ignoreCullingForPortal, &surface, parentSurface,
                               parentsParentSurface, parentsParentsParentSurface);

    // Every portal of a level starts from the same camera; the scale stays multiplied.
    camera->setNearClipPlane(savedNear);
    cameraTransform.setPositionAndRotation(c0, savedRot);
    camera->setProjectionMatrix(savedProj);

    cameraPortalMatricesInOrder.push_back(std::make_shared<CameraPortalMatrices>(
        projection, view, culling, &surface, depth % 2 == 1, c, q, near, far, depth, myDistance,
        parentSurface, parentsParentSurface, parentsParentsParentSurface,
        parentsParentsParentsParentSurface));
  }
}

// Returns how far the near-plane corners reach through the surface, or 0 when neither eye's
// frustum meets the portal. VisibleFromCamera uses the result to tolerate a camera that is already
// partly through.
float PortalRenderer::FindNearClippingOffset(Camera& renderCamera, Portal& portal,
                                             const std::string& /*reason*/) {
  const bool stereo = stereoApplies();
  const bool hitFirst = FrustumIntersectsWithPortal(
      renderCamera, portal, _frustumCornersLeft, stereo ? StereoEye::Left : StereoEye::Mono, false);
  bool hitRight = false;
  if (stereo)
    hitRight = FrustumIntersectsWithPortal(renderCamera, portal, _frustumCornersRight,
                                           StereoEye::Right, false);
  if (!hitFirst && !hitRight) return 0.0f;

  const PortalSurface* surface = portal.PortalSurface.get();
  if (surface == nullptr) return 0.0f;
  const Vector3 f = surface->transform().forward();
  const Vector3 n = (-f).normalized();
  const float dp = Vector3::dot(n, surface->transform().position());
  float result = 0.0f;
  auto deepest = [&](const Corners& corners) {
    for (const Vector3& x : corners) {
      // Negative m means the corner has passed behind the surface: at m = -0.05, v points back
      // along n with length 0.05, and the largest such length wins.
      const float m = Vector3::dot(n, x) - dp;
      const Vector3 v = (x - n * m) - x;
      if (Vector3::dot(v, f) < 0.0f) result = std::max(result, v.magnitude());
    }
  };
  deepest(_frustumCornersLeft);
  if (stereo) deepest(_frustumCornersRight);
  return result;
}

// Expects the order of GetPortalBounds, with r3 opposite r0. The foot of the perpendicular is
// returned if it falls inside; otherwise the four edges are tried in turn.
Vector3 PortalRenderer::ClosestPointOnRectangle(const Corners& rectanglePoints,
                                                const Vector3& pointToCheck) const {
  const Vector3& r0 = rectanglePoints[0];
  const Vector3& r1 = rectanglePoints[1];
  const Vector3& r2 = rectanglePoints[2];
  const Vector3& r3 = rectanglePoints[3];
  const engine::Plane plane(r0, r1, r3);
  const Vector3 q = plane.closestPointOnPlane(pointToCheck);

  const Vector3 e1 = r1 - r0;
  const Vector3 e2 = r2 - r0;
  const float along1 = Vector3::dot(q - r0, e1);
  const float along2 = Vector3::dot(q - r0, e2);
  // Comparing with squared lengths avoids normalising the edges: for an edge of length 2, the dot
  // product runs from 0 to 4 along it.
  if (along1 >= 0 && along1 <= e1.sqrMagnitude() && along2 >= 0 && along2 <= e2.sqrMagnitude())
    return q;

  // The lines through the edges, not the segments: the nearest may lie beyond a corner.
  const Vector3* boundary[5] = {&r0, &r1, &r3, &r2, &r0};
  Vector3 best;
  float bestDistance = std::numeric_limits<float>::max();
  for (int i = 0; i < 4; ++i) {
    const Vector3& a = *boundary[i];
    const Vector3& b = *boundary[i + 1];
    const Vector3 c = NearestPointOnLine(a, (b - a).normalized(), pointToCheck);
    const float distance = (c - pointToCheck).magnitude();
    if (distance < bestDistance) {
      bestDistance = distance;
      best = c;
    }
  }
  return best;
}

Vector3 PortalRenderer::NearestPointOnLine(const Vector3& linePnt, const Vector3& lineDir,
                                           const Vector3& pnt) {
  // Normalising here lets lineDir have any non-zero length: from the origin along (2,0,0), the
  // point (3,4,0) lands on (3,0,0).
  const Vector3 u = lineDir.normalized();
  return linePnt + u * Vector3::dot(pnt - linePnt, u);
}

}  // namespace Quendal::Luminarch
