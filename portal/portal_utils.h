// Stateless helpers of the portal package: colour tags for its log texts, oblique near-plane
// clipping of a projection, and the projection of an eye looking through a rectangular window.
#pragma once

#include <string>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"

namespace Quendal::Luminarch {

class PortalUtils {
 public:
  enum class DebugColors { Info = 0, Warn = 1, Error = 2 };

  // Wraps `text` in rich-text colour tags (and bold tags when asked).
  static std::string Colorize(const std::string& text, DebugColors color, bool bold);

  // Replaces the near plane of `matrix` by `clipPlane`, given in the matrix's view space
  // (a point p lies on it when C.xyz · p + C.w = 0).
  static void MakeProjectionMatrixOblique(engine::Matrix4x4& matrix,
                                          const engine::Vector4& clipPlane);

  // The frustum from eye `pe` through the window with lower-left `pa`, lower-right `pb` and
  // upper-left `pc` corners (world space). The near plane lies in the window plane; `near` is
  // accepted for the callers' sake and takes no part.
  static engine::Matrix4x4 OffAxisProjectionMatrix(float near, float far, engine::Vector3 pa,
                                                   engine::Vector3 pb, engine::Vector3 pc,
                                                   engine::Vector3 pe);
};

}  // namespace Quendal::Luminarch
