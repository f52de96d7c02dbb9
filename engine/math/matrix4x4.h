// 4x4 float matrix for transforms and projections. Column vectors (p' = M * p), elements
// addressed (row, column) from 0, stored column-major so data() uploads straight to OpenGL.
// Projections look down -z in view space and map depth to clip -1..1.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Matrix4x4 {
 public:
  // Identity, so a default transform leaves points where they are.
  constexpr Matrix4x4() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
      : m_{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w,
           c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

  static constexpr Matrix4x4 identity() { return {}; }
  static constexpr Matrix4x4 zero() { return {Vector4{}, Vector4{}, Vector4{}, Vector4{}}; }

  // Translation * rotation * scale: scales first, then rotates, then moves.
  static Matrix4x4 trs(Vector3 position, Quaternion rotation, Vector3 scale);
  static Matrix4x4 translate(Vector3 offset);
  static Matrix4x4 rotate(Quaternion q);
  static Matrix4x4 scale(Vector3 factors);
  static Matrix4x4 perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // Transform placed at from with its +z looking at to (not a view matrix).
  static Matrix4x4 lookAt(Vector3 from, Vector3 to, Vector3 up);

  constexpr float& operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m_[static_cast<std::size_t>(col * 4 + row)];
  }
  constexpr float operator()(int row, int col) const {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m_[static_cast<std::size_t>(col * 4 + row)];
  }
  // 16 floats, column-major.
  const float* data() const { return m_.data(); }

  constexpr Vector4 getColumn(int col) const {
    return {(*this)(0, col), (*this)(1, col), (*this)(2, col), (*this)(3, col)};
  }
  constexpr Vector4 getRow(int row) const {
    return {(*this)(row, 0), (*this)(row, 1), (*this)(row, 2), (*this)(row, 3)};
  }
  constexpr void setColumn(int col, Vector4 v) {
    for (int r = 0; r < 4; ++r) (*this)(r, col) = v[r];
  }
  constexpr void setRow(int row, Vector4 v) {
    for (int c = 0; c < 4; ++c) (*this)(row, c) = v[c];
  }

  // Zero matrix when this one is singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;

  // Full transform with projective divide; w == 0 (a point at infinity) returns xyz undivided.
  Vector3 multiplyPoint(Vector3 p) const;
  // Affine transform: ignores the bottom row, so it is faster but wrong for projections.
  Vector3 multiplyPoint3x4(Vector3 p) const;
  // Directions: upper 3x3 only, translation ignored.
  Vector3 multiplyVector(Vector3 v) const;

  bool isIdentity() const { return *this == identity(); }
  // Lengths of the basis columns; x is negative when the basis is mirrored, so that
  // trs(position, rotation(), lossyScale()) rebuilds a mirrored TRS.
  Vector3 lossyScale() const;
  // Rotation part, taken from the directions of the z and y columns.
  Quaternion rotation() const;

  bool operator==(const Matrix4x4&) const = default;

 private:
  std::array<float, 16> m_;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, Vector4 v);

}  // namespace engine
