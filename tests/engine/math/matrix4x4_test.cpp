/*
 * Verifies a 4x4 matrix type from its memory layout up to transforms, inverses and projections.
 * Results are checked against independent routes: composed factors, vector arithmetic done by
 * hand, or a round trip through the inverse. Vectors are columns, so in a product the right
 * operand acts first. Exact equality is used where no rounding is expected, and tolerances
 * elsewhere.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include "math_test_support.h"

namespace engine {
namespace {

using testing_support::near;
using testing_support::sameRotation;

::testing::AssertionResult nearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (std::fabs(a(r, c) - b(r, c)) > tol) {
        return ::testing::AssertionFailure()
               << "element (" << r << ", " << c << "): " << a(r, c) << " vs " << b(r, c);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Matrix4x4Layout, RowColumnAccessOverColumnMajorStorage) {
  const Matrix4x4 t = Matrix4x4::translate({1, 2, 3});
  EXPECT_EQ(t(0, 3), 1.0f);
  EXPECT_EQ(t(1, 3), 2.0f);
  EXPECT_EQ(t(2, 3), 3.0f);
  // Element (row, column) is stored at column * 4 + row, so the translation in column 3 occupies
  // indices 12 to 14.
  const float* d = t.data();
  EXPECT_EQ(d[12], 1.0f);  // column 3 starts at index 12
  EXPECT_EQ(d[13], 2.0f);
  EXPECT_EQ(d[14], 3.0f);
  EXPECT_EQ(d[15], 1.0f);

  Matrix4x4 m = Matrix4x4::zero();
  m.setColumn(1, {1, 2, 3, 4});
  // Row 2 and column 1 cross at (2, 1), and the later write wins: the 3 stored by setColumn
  // becomes 6.
  m.setRow(2, {5, 6, 7, 8});
  EXPECT_EQ(m.getColumn(1), (Vector4{1, 2, 6, 4}));
  EXPECT_EQ(m.getRow(2), (Vector4{5, 6, 7, 8}));
  EXPECT_EQ(m.transpose().getColumn(2), m.getRow(2));
  EXPECT_EQ(m.transpose().transpose(), m);
  m(3, 0) = 9.0f;
  EXPECT_EQ(m.data()[3], 9.0f);
}

TEST(Matrix4x4Identity, DefaultIsIdentity) {
  EXPECT_TRUE(Matrix4x4{}.isIdentity());
  EXPECT_TRUE(Matrix4x4::identity().isIdentity());
  EXPECT_FALSE(Matrix4x4::zero().isIdentity());
  // The identity test is exact; even an offset of 1e-7 disqualifies a matrix.
  EXPECT_FALSE(Matrix4x4::translate({0, 0, 1e-7f}).isIdentity());
  const Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, Quaternion::euler(10, 20, 30), {2, 2, 2});
  // Multiplying by ones and zeros adds no rounding, so exact equality holds here.
  EXPECT_EQ(m * Matrix4x4::identity(), m);
  EXPECT_EQ(Matrix4x4::identity() * m, m);
}

TEST(Matrix4x4Trs, ScalesThenRotatesThenTranslates) {
  const Vector3 p{1, -2, 3};
  const Quaternion r = Quaternion::euler(30, 45, 60);
  const Vector3 s{2, 3, 0.5f};
  const Matrix4x4 m = Matrix4x4::trs(p, r, s);
  EXPECT_TRUE(
      nearMatrix(m, Matrix4x4::translate(p) * Matrix4x4::rotate(r) * Matrix4x4::scale(s), 1e-5f));
  // The zero vector isolates the translation; the others also exercise scale and rotation.
  // multiplyVector is expected to match the point result without p, because directions are not
  // moved.
  for (const Vector3 v : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{-3, 2, 7}}) {
    const Vector3 expected = p + r * Vector3::scale(s, v);
    EXPECT_TRUE(near(m.multiplyPoint3x4(v), expected, 1e-4f));
    EXPECT_TRUE(near(m.multiplyPoint(v), expected, 1e-4f));
    EXPECT_TRUE(near(m.multiplyVector(v), r * Vector3::scale(s, v), 1e-4f));
    const Vector4 h = m * Vector4{v, 1.0f};
    EXPECT_TRUE(near(h.xyz(), expected, 1e-4f));
    EXPECT_FLOAT_EQ(h.w, 1.0f);
  }
  // Rotation and translation leave volume unchanged, so the determinant is the product of the
  // scales: 2 * 3 * 0.5 = 3.
  EXPECT_NEAR(m.determinant(), 3.0f, 1e-4f);
}

TEST(Matrix4x4Trs, DecomposesIntoScaleAndRotation) {
  struct Case {
    Quaternion r;
    Vector3 s;
  };
  // Column lengths lose the sign of a scale, and a negative determinant reveals just that an odd
  // number of axes is flipped. The mirrored row therefore puts its minus sign on x, the axis where
  // lossyScale is expected to report it.
  const Case cases[] = {
      {Quaternion::euler(30, 45, 60), {2, 3, 0.5f}},
      {Quaternion::identity(), {1, 1, 1}},
      {Quaternion::euler(-80, 10, 170), {0.01f, 5, 1}},
      {Quaternion::euler(0, 90, 0), {-2, 1, 1}},  // mirrored
  };
  for (const auto& c : cases) {
    const Matrix4x4 m = Matrix4x4::trs({4, 5, 6}, c.r, c.s);
    EXPECT_TRUE(near(m.lossyScale(), c.s, 1e-4f));
    EXPECT_TRUE(sameRotation(m.rotation(), c.r, 1e-2f));
    // Rebuilding the matrix checks that the scale and rotation agree with each other, including
    // where the mirror sign went.
    EXPECT_TRUE(nearMatrix(Matrix4x4::trs({4, 5, 6}, m.rotation(), m.lossyScale()), m, 1e-4f));
  }
}

TEST(Matrix4x4Inverse, MatchesTheAnalyticTrsInverse) {
  struct Case {
    Vector3 p;
    Quaternion r;
    Vector3 s;
  };
  const Case cases[] = {
      {{1, -2, 3}, Quaternion::euler(30, 45, 60), {2, 3, 0.5f}},
      {{100, 0, -50}, Quaternion::euler(-170, 5, 90), {1e-3f, 1e-3f, 1e-3f}},
      {{0, 0, 0}, Quaternion::euler(0, 90, 0), {-1, 1, 1}},
  };
  for (const auto& c : cases) {
    const Matrix4x4 m = Matrix4x4::trs(c.p, c.r, c.s);
    // Inverting a product reverses its order: the translation is undone first, then the rotation,
    // then the scale.
    const Matrix4x4 expected = Matrix4x4::scale({1 / c.s.x, 1 / c.s.y, 1 / c.s.z}) *
                               Matrix4x4::rotate(Quaternion::inverse(c.r)) *
                               Matrix4x4::translate(-c.p);
    const Matrix4x4 inv = m.inverse();
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 4; ++col) {
        const float e = expected(row, col);
        // Scale 1e-3 with an offset near 100 produces inverse entries of the order of 1e5, beyond
        // what a fixed 1e-5 can resolve in float. The tolerance is relative above 1 and absolute
        // below it.
        EXPECT_NEAR(inv(row, col), e, 1e-5f * std::fmax(1.0f, std::fabs(e)))
            << "(" << row << ", " << col << ")";
      }
    }
    const Vector3 v{7, -1, 2};
    EXPECT_TRUE(near(inv.multiplyPoint3x4(m.multiplyPoint3x4(v)), v, 1e-3f));
  }
}

TEST(Matrix4x4Inverse, UndoesProjections) {
  const Matrix4x4 cases[] = {
      Matrix4x4::perspective(60, 16.0f / 9.0f, 0.1f, 100.0f),
      Matrix4x4::ortho(-4, 4, -3, 3, 0.5f, 20),
      Matrix4x4::trs({1, -2, 3}, Quaternion::euler(30, 45, 60), {2, 3, 0.5f}),
  };
  for (const Matrix4x4& m : cases) {
    const Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(nearMatrix(inv * m, Matrix4x4::identity(), 1e-5f));
    EXPECT_TRUE(nearMatrix(m * inv, Matrix4x4::identity(), 1e-5f));
    EXPECT_NEAR(inv.determinant() * m.determinant(), 1.0f, 1e-4f);
  }
  // A clip-space point maps back to the view-space point it came from.
  const Vector3 view{0.5f, -0.25f, -7};
  // Both directions need multiplyPoint, because the projection and its inverse each produce a w
  // that has to be divided out.
  EXPECT_TRUE(near(cases[0].inverse().multiplyPoint(cases[0].multiplyPoint(view)), view, 1e-3f));
}

TEST(Matrix4x4Inverse, SingularGivesZero) {
  Matrix4x4 repeatedRow;
  // The matrix starts as identity, so rows 0 and 3 stay independent. Row 2 is twice row 1, which
  // makes it singular without any zero row or column.
  repeatedRow.setRow(1, {1, 2, 3, 4});
  repeatedRow.setRow(2, {2, 4, 6, 8});
  const Matrix4x4 singular[] = {
      Matrix4x4::zero(),
      Matrix4x4::scale({1, 0, 1}),
      Matrix4x4::trs({1, 2, 3}, Quaternion::euler(10, 20, 30), {1, 1, 0}),
      repeatedRow,
  };
  for (const Matrix4x4& m : singular) {
    EXPECT_EQ(m.inverse(), Matrix4x4::zero());
    EXPECT_NEAR(m.determinant(), 0.0f, 1e-6f);
  }
  // Small but regular matrices are not mistaken for singular ones.
  const Matrix4x4 small = Matrix4x4::scale({1e-4f, 1e-4f, 1e-4f});
  // The determinant is about 1e-12 here, so a fixed cutoff such as 1e-6 would reject this
  // invertible matrix.
  EXPECT_NE(small.inverse(), Matrix4x4::zero());
  EXPECT_NEAR(small.inverse()(0, 0), 1e4f, 1.0f);
}

TEST(Matrix4x4Projection, PerspectiveValues) {
  // The arguments are vertical field of view in degrees, aspect, near and far. The cotangent of 45
  // degrees is 1, so y scales by 1 and x by 1 / 2. Depth uses -(10 + 1) / (10 - 1) and -2 * 10 * 1
  // / (10 - 1).
  const Matrix4x4 p = Matrix4x4::perspective(90, 2, 1, 10);
  Matrix4x4 expected = Matrix4x4::zero();
  expected(0, 0) = 0.5f;
  expected(1, 1) = 1.0f;
  expected(2, 2) = -11.0f / 9.0f;
  expected(2, 3) = -20.0f / 9.0f;
  expected(3, 2) = -1.0f;
  EXPECT_TRUE(nearMatrix(p, expected, 1e-6f));
  EXPECT_EQ(p.getRow(3), (Vector4{0, 0, -1, 0}));

  // Near and far planes map to clip depth -1 and 1; the frustum edge maps to x = 1.
  EXPECT_TRUE(near(p.multiplyPoint({0, 0, -1}), {0, 0, -1}, 1e-5f));
  EXPECT_TRUE(near(p.multiplyPoint({0, 0, -10}), {0, 0, 1}, 1e-5f));
  EXPECT_TRUE(near(p.multiplyPoint({2, 1, -1}), {1, 1, -1}, 1e-5f));
  // Here w = 5, so x = -5 / 5 and y = 5 / 5, while depth is (55 / 9 - 20 / 9) / 5 = 7 / 9.
  EXPECT_TRUE(near(p.multiplyPoint({-10, 5, -5}), {-1, 1, 7.0f / 9.0f}, 1e-5f));
}

TEST(Matrix4x4Projection, MultiplyPointDividesButPoint3x4DoesNot) {
  const Matrix4x4 p = Matrix4x4::perspective(90, 1, 1, 10);
  const Vector3 v{1, 2, -4};
  const Vector4 clip = p * Vector4{v, 1.0f};
  // The bottom row copies -z into w; view space looks along negative z, so points in front get a
  // positive w.
  EXPECT_FLOAT_EQ(clip.w, 4.0f);
  EXPECT_TRUE(near(p.multiplyPoint(v), clip.xyz() / clip.w, 1e-5f));
  EXPECT_TRUE(near(p.multiplyPoint3x4(v), clip.xyz(), 1e-5f));
  EXPECT_FALSE(near(p.multiplyPoint(v), p.multiplyPoint3x4(v), 1e-2f));
  // w = 0 (a point on the eye plane) is returned undivided rather than as infinities.
  EXPECT_TRUE(near(p.multiplyPoint({1, 1, 0}), (p * Vector4{1, 1, 0, 1}).xyz(), 1e-5f));
}

TEST(Matrix4x4Projection, OrthoMapsBoxToClipCube) {
  const Matrix4x4 o = Matrix4x4::ortho(-4, 8, -3, 3, 1, 21);
  EXPECT_TRUE(near(o.multiplyPoint({-4, -3, -1}), {-1, -1, -1}));
  EXPECT_TRUE(near(o.multiplyPoint({8, 3, -21}), {1, 1, 1}));
  // The middle of the box, (-4 + 8) / 2 = 2, 0 and -(1 + 21) / 2 = -11, lands on the origin even
  // though the box is off-centre.
  EXPECT_TRUE(near(o.multiplyPoint({2, 0, -11}), {0, 0, 0}));
  EXPECT_EQ(o.getRow(3), (Vector4{0, 0, 0, 1}));
}

TEST(Matrix4x4Product, AppliesRightOperandFirst) {
  const Matrix4x4 t = Matrix4x4::translate({10, 0, 0});
  const Matrix4x4 r = Matrix4x4::rotate(Quaternion::angleAxis(90, Vector3::up()));
  // Rotate forward to right, then move: (11, 0, 0). The other order: (0, 0, -10) + right.
  EXPECT_TRUE(near((t * r).multiplyPoint(Vector3::forward()), {11, 0, 0}));
  // Forward is moved to (10, 0, 1) first; the quarter turn then sends its x part to -z and its z
  // part to x.
  EXPECT_TRUE(near((r * t).multiplyPoint(Vector3::forward()), {1, 0, -10}));
  EXPECT_TRUE(near(t.multiplyVector(Vector3::forward()), Vector3::forward()));
}

TEST(Matrix4x4LookAt, PointsForwardAtTarget) {
  // The offset is (3, 0, 4) with length 5, so the local point (0, 0, 5) must land on the target.
  // The offset is level, which is why up stays exactly up.
  const Vector3 from{1, 2, 3}, to{4, 2, 7};
  const Matrix4x4 m = Matrix4x4::lookAt(from, to, Vector3::up());
  // The result maps local space to world space, with local +z facing the target: the origin goes
  // to from. It is not a view matrix.
  EXPECT_TRUE(near(m.multiplyPoint3x4(Vector3::zero()), from));
  EXPECT_TRUE(near(m.multiplyPoint3x4({0, 0, 5}), to, 1e-4f));
  EXPECT_TRUE(near(m.multiplyVector(Vector3::up()), Vector3::up(), 1e-5f));
}

}  // namespace
}  // namespace engine
