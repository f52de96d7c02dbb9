/*
 * Builds, combines, inverts and takes apart 4x4 transforms, with translation in the last column
 * and the basis axes in the first three. Most methods work directly on float elements, while
 * determinant and inverse go through a double-precision GLM copy. The decomposition methods read
 * the basis columns that trs writes, so lossyScale and rotation are meant to be used as a pair.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace engine {
namespace {

glm::dmat4 toGlm(const Matrix4x4& m) {
  glm::dmat4 out(0.0);
  for (int c = 0; c < 4; ++c) {
    // GLM indexes column first, the reverse of m(row, column). Swapping the two would silently
    // transpose the matrix.
    for (int r = 0; r < 4; ++r) out[c][r] = m(r, c);
  }
  return out;
}

}  // namespace

Matrix4x4 Matrix4x4::trs(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4x4 m = rotate(rotation);
  // Scaling the rotation's columns equals multiplying by a scale matrix on the right, without the
  // full product.
  for (int r = 0; r < 3; ++r) {
    m(r, 0) *= scale.x;
    m(r, 1) *= scale.y;
    m(r, 2) *= scale.z;
  }
  m(0, 3) = position.x;
  m(1, 3) = position.y;
  m(2, 3) = position.z;
  return m;
}

Matrix4x4 Matrix4x4::translate(Vector3 offset) {
  Matrix4x4 m;
  m(0, 3) = offset.x;
  m(1, 3) = offset.y;
  m(2, 3) = offset.z;
  return m;
}

// Expects a unit quaternion, since the lengths are not divided out. For 90 degrees about z, zz and
// wz are both 0.5, so m(0, 0) = 0 and m(1, 0) = 1: the x axis turns into y.
Matrix4x4 Matrix4x4::rotate(Quaternion q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 m;
  m(0, 0) = 1.0f - 2.0f * (yy + zz);
  m(0, 1) = 2.0f * (xy - wz);
  m(0, 2) = 2.0f * (xz + wy);
  m(1, 0) = 2.0f * (xy + wz);
  m(1, 1) = 1.0f - 2.0f * (xx + zz);
  m(1, 2) = 2.0f * (yz - wx);
  m(2, 0) = 2.0f * (xz - wy);
  m(2, 1) = 2.0f * (yz + wx);
  m(2, 2) = 1.0f - 2.0f * (xx + yy);
  return m;
}

Matrix4x4 Matrix4x4::scale(Vector3 factors) {
  Matrix4x4 m;
  m(0, 0) = factors.x;
  m(1, 1) = factors.y;
  m(2, 2) = factors.z;
  return m;
}

Matrix4x4 Matrix4x4::perspective(float fovYDeg, float aspect, float zNear, float zFar) {
  const float f = 1.0f / std::tan(fovYDeg * mathf::kDeg2Rad * 0.5f);
  const float depth = zNear - zFar;
  // Starts from zero, not identity, because m(3, 3) must be 0 for w to become -z. With zNear = 1
  // and zFar = 3, m(2, 2) = -2 and m(2, 3) = -3, so z = -1 maps to -1 / 1 = -1 and z = -3 to 3 / 3
  // = 1.
  Matrix4x4 m = zero();
  m(0, 0) = f / aspect;
  m(1, 1) = f;
  m(2, 2) = (zFar + zNear) / depth;
  m(2, 3) = 2.0f * zFar * zNear / depth;
  m(3, 2) = -1.0f;
  return m;
}

Matrix4x4 Matrix4x4::ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
  // The identity's bottom row is kept, so w stays 1 and depth remains linear.
  Matrix4x4 m;
  m(0, 0) = 2.0f / (right - left);
  m(1, 1) = 2.0f / (top - bottom);
  m(2, 2) = -2.0f / (zFar - zNear);
  m(0, 3) = -(right + left) / (right - left);
  m(1, 3) = -(top + bottom) / (top - bottom);
  m(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return m;
}

Matrix4x4 Matrix4x4::lookAt(Vector3 from, Vector3 to, Vector3 up) {
  return trs(from, Quaternion::lookRotation(to - from, up), Vector3::one());
}

Matrix4x4 Matrix4x4::inverse() const {
  const glm::dmat4 g = toGlm(*this);
  const double det = glm::determinant(g);
  // Singular when the determinant is negligible next to the product of the column
  // lengths (Hadamard's bound); the ratio does not depend on the overall scale.
  double bound = 1.0;
  for (int c = 0; c < 4; ++c) {
    bound *=
        std::sqrt(g[c][0] * g[c][0] + g[c][1] * g[c][1] + g[c][2] * g[c][2] + g[c][3] * g[c][3]);
  }
  // A uniform 3D scale of 0.001 has det and bound both near 1e-9, so it still inverts. A zero
  // column makes both 0, which is why the comparison includes equality.
  if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * bound) return zero();
  const glm::dmat4 inv = glm::inverse(g);
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) out(r, c) = static_cast<float>(inv[c][r]);
  }
  return out;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r) out.setColumn(r, getRow(r));
  return out;
}

float Matrix4x4::determinant() const { return static_cast<float>(glm::determinant(toGlm(*this))); }

Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
  const Vector4 h = *this * Vector4{p, 1.0f};
  if (h.w == 0.0f) return h.xyz();
  return h.xyz() / h.w;
}

Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const {
  const Matrix4x4& m = *this;
  return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
          m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
          m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3)};
}

Vector3 Matrix4x4::multiplyVector(Vector3 v) const {
  const Matrix4x4& m = *this;
  return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
          m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
          m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
}

Vector3 Matrix4x4::lossyScale() const {
  const Vector3 c0 = getColumn(0).xyz();
  const Vector3 c1 = getColumn(1).xyz();
  const Vector3 c2 = getColumn(2).xyz();
  // The triple product is negative for a left-handed basis. The sign goes to x whichever axis was
  // flipped: scale (1, -2, 3) without rotation reads back as (-1, 2, 3), and rotation() supplies
  // the matching half turn about z.
  const float mirrored = Vector3::dot(Vector3::cross(c0, c1), c2) < 0.0f ? -1.0f : 1.0f;
  return {mirrored * c0.magnitude(), c1.magnitude(), c2.magnitude()};
}

Quaternion Matrix4x4::rotation() const {
  // lookRotation normalizes its inputs, so positive scale drops out here.
  return Quaternion::lookRotation(getColumn(2).xyz(), getColumn(1).xyz());
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out = Matrix4x4::zero();
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a(r, k) * b(k, c);
      // Rows of a meet columns of b, so the product applies b to a vector first, then a.
      out(r, c) = sum;
    }
  }
  return out;
}

Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {Vector4::dot(m.getRow(0), v), Vector4::dot(m.getRow(1), v), Vector4::dot(m.getRow(2), v),
          Vector4::dot(m.getRow(3), v)};
}

}  // namespace engine
