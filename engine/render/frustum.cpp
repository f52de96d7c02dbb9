#include "engine/render/frustum.h"

#include <cmath>

#include "engine/render/camera.h"

namespace engine {

namespace {

Plane normalizedPlane(Vector4 v) {
  Plane p;
  const float length = v.xyz().magnitude();
  if (length <= 0.0f) return p;
  p.normal = v.xyz() / length;
  p.distance = v.w / length;
  return p;
}

}  // namespace

void FrustumPlanes::fromMatrix(const Matrix4x4& m, std::array<Plane, 6>& out) {
  // A clip-space point is inside when −w <= x, y, z <= w; each bound is a row combination.
  const Vector4 r0 = m.getRow(0), r1 = m.getRow(1), r2 = m.getRow(2), r3 = m.getRow(3);
  out[kLeft] = normalizedPlane(r3 + r0);
  out[kRight] = normalizedPlane(r3 - r0);
  out[kBottom] = normalizedPlane(r3 + r1);
  out[kTop] = normalizedPlane(r3 - r1);
  out[kNear] = normalizedPlane(r3 + r2);
  out[kFar] = normalizedPlane(r3 - r2);
}

void FrustumPlanes::fromCamera(const Camera& camera, std::array<Plane, 6>& out) {
  fromMatrix(camera.cullingMatrix(), out);
}

bool testPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
  for (const Plane& p : planes) {
    // Distance of the corner furthest along the normal.
    const float reach = std::fabs(p.normal.x) * bounds.extents.x +
                        std::fabs(p.normal.y) * bounds.extents.y +
                        std::fabs(p.normal.z) * bounds.extents.z;
    if (p.getDistanceToPoint(bounds.center) + reach < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
