/*
 * Builds tagged log text and edits or builds projection matrices, each from its arguments alone.
 * Both matrix functions put the near plane at depth -w and the far limit at w.
 */
#include "portal/portal_utils.h"

namespace Quendal::Luminarch {

using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

std::string PortalUtils::Colorize(const std::string& text, DebugColors color, bool bold) {
  const char* code = "00BC0E";
  if (color == DebugColors::Error) {
    code = "BE0000";
  } else if (color == DebugColors::Warn) {
    code = "FFB900";
  }
  std::string result = "<color=#";
  result += code;
  result += ">";
  if (bold) result += "<b>";
  result += text;
  if (bold) result += "</b>";
  result += "</color>";
  return result;
}

void PortalUtils::MakeProjectionMatrixOblique(Matrix4x4& matrix, const Vector4& clipPlane) {
  auto sgn = [](float v) { return v >= 0.0f ? 1.0f : -1.0f; };
  const Vector4 s{sgn(clipPlane.x), sgn(clipPlane.y), 1.0f, 1.0f};
  // q is the frustum corner at full depth on the side the plane faces. With the plane scaled by a
  // and the w row subtracted, points on the plane get depth -w and q gets depth w. The other rows
  // stay, so the picture keeps its shape.
  const Vector4 q = matrix.inverse() * s;
  const float a = 2.0f / Vector4::dot(clipPlane, q);
  for (int j = 0; j < 4; ++j) matrix(2, j) = a * clipPlane[j] - matrix(3, j);
}

Matrix4x4 PortalUtils::OffAxisProjectionMatrix(float /*near*/, float far, Vector3 pa, Vector3 pb,
                                               Vector3 pc, Vector3 pe) {
  Vector3 vr = pb - pa;
  Vector3 vu = pc - pa;
  Vector3 va = pa - pe;
  Vector3 vb = pb - pe;
  Vector3 vc = pc - pe;

  // Seen from behind: describe the same rectangle with its up axis reversed, so that its
  // normal faces the eye.
  if (Vector3::dot(-Vector3::cross(va, vc), vb) < 0.0f) {
    vu = -vu;
    pa = pc;
    pb = pa + vr;
    pc = pa + vu;
    va = pa - pe;
    vb = pb - pe;
    vc = pc - pe;
  }

  vr = vr.normalized();
  vu = vu.normalized();
  const Vector3 vn = (-Vector3::cross(vr, vu)).normalized();

  // Distance from the eye to the window plane; it divides below, so the eye must lie off that
  // plane. For an eye at the origin and a 2 by 2 window centred at z = 2, vn is (0, 0, -1), d is
  // 2, l is -1 and r is 1, so p(0, 0) is 2 * 2 / 2 = 2.
  const float d = -Vector3::dot(va, vn);
  const float n = d;  // the near plane lies in the window plane
  const float l = Vector3::dot(vr, va) * n / d;
  const float r = Vector3::dot(vr, vb) * n / d;
  const float b = Vector3::dot(vu, va) * n / d;
  const float t = Vector3::dot(vu, vc) * n / d;

  Matrix4x4 p = Matrix4x4::zero();
  p(0, 0) = 2.0f * n / (r - l);
  p(0, 2) = (r + l) / (r - l);
  p(1, 1) = 2.0f * n / (t - b);
  p(1, 2) = (t + b) / (t - b);
  p(2, 2) = (far + n) / (n - far);
  p(2, 3) = 2.0f * far * n / (n - far);
  p(3, 2) = -1.0f;

  Matrix4x4 rot = Matrix4x4::identity();
  rot.setRow(0, Vector4{vr.x, vr.y, vr.z, 0.0f});
  rot.setRow(1, Vector4{vu.x, vu.y, vu.z, 0.0f});
  rot.setRow(2, Vector4{vn.x, vn.y, vn.z, 0.0f});

  Matrix4x4 trans = Matrix4x4::identity();
  trans(0, 3) = -pe.x;
  trans(1, 3) = -pe.y;
  trans(2, 3) = -pe.z;

  // The view part is included, so the result takes world-space points directly.
  return p * (rot * trans);
}

}  // namespace Quendal::Luminarch
