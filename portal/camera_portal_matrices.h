// One entry of a portal renderer's render list: the view through one portal at one recursion
// level, with the matrices and pose the portal camera renders it with and the surfaces it is seen
// through.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "portal/portal_surface.h"

namespace Quendal::Luminarch {

class CameraPortalMatrices {
 public:
  CameraPortalMatrices(const engine::Matrix4x4& inProjectionMatrix,
                       const engine::Matrix4x4& inWorldToCameraMatrix,
                       const engine::Matrix4x4& inCullingMatrix, PortalSurface* inMirrorSurface,
                       bool inEven, const engine::Vector3& inCamPos,
                       const engine::Quaternion& inCamRot, float inNear, float inFar,
                       std::int32_t inDepth, float inDistance, PortalSurface* inParentMirrorSurface,
                       PortalSurface* inParentsParentMirrorSurface,
                       PortalSurface* inParentsParentsParentMirrorSurface,
                       PortalSurface* inParentsParentsParentsParentMirrorSurface)
      : projectionMatrix(inProjectionMatrix),
        worldToCameraMatrix(inWorldToCameraMatrix),
        cullingMatrix(inCullingMatrix),
        mirrorSurface(inMirrorSurface),
        parentMirrorSurface(inParentMirrorSurface),
        parentsParentMirrorSurface(inParentsParentMirrorSurface),
        parentsParentsParentMirrorSurface(inParentsParentsParentMirrorSurface),
        parentsParentsParentsParentMirrorSurface(inParentsParentsParentsParentMirrorSurface),
        even(inEven),
        camPos(inCamPos),
        camRot(inCamRot),
        near(inNear),
        far(inFar),
        depth(inDepth),
        distance(inDistance) {}

  engine::Matrix4x4 projectionMatrix;
  engine::Matrix4x4 worldToCameraMatrix;
  engine::Matrix4x4 cullingMatrix;
  engine::Ref<PortalSurface> mirrorSurface;
  // Null for a portal seen directly by the rendering camera; ancestors above the fourth are
  // dropped.
  engine::Ref<PortalSurface> parentMirrorSurface;
  engine::Ref<PortalSurface> parentsParentMirrorSurface;
  engine::Ref<PortalSurface> parentsParentsParentMirrorSurface;
  engine::Ref<PortalSurface> parentsParentsParentsParentMirrorSurface;
  bool even;  // odd depth, or a placeholder
  engine::Vector3 camPos;
  engine::Quaternion camRot;
  float near;
  float far;
  std::int32_t depth;  // 1 for a portal seen directly; recursions + 1 for a placeholder
  float distance;      // path length from the eye, metres
};

}  // namespace Quendal::Luminarch
