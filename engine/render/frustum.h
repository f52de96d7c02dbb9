// View-frustum planes for culling: extracted from a world-to-clip matrix, normals pointing inward.
#pragma once

#include <array>

#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"

namespace engine {

class Camera;

struct FrustumPlanes {
  enum Index { kLeft = 0, kRight, kBottom, kTop, kNear, kFar };

  // For OpenGL clip space (depth −1..1); order left, right, bottom, top, near, far.
  static void fromMatrix(const Matrix4x4& worldToClip, std::array<Plane, 6>& out);
  // From the camera's culling matrix.
  static void fromCamera(const Camera& camera, std::array<Plane, 6>& out);
};

// True when the box is inside the planes or crosses one of them.
bool testPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);

}  // namespace engine
