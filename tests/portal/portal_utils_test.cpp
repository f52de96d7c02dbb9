#include "portal/portal_utils.h"

#include <gtest/gtest.h>

namespace Quendal::Luminarch {
namespace {

using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;
using Colors = PortalUtils::DebugColors;

void expectMatrix(const Matrix4x4& m, const float (&rows)[4][4], float tol = 1e-5f) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m(r, c), rows[r][c], tol) << "at (" << r << ", " << c << ")";
  }
}

float ndcDepth(const Matrix4x4& m, const Vector3& p) {
  const Vector4 clip = m * Vector4{p.x, p.y, p.z, 1.0f};
  return clip.z / clip.w;
}

TEST(Colorize, PicksTheCodeAndTheBoldTags) {
  struct Case {
    std::string text;
    Colors color;
    bool bold;
    std::string expected;
  };
  const Case cases[] = {
      {"x", Colors::Error, true, "<color=#BE0000><b>x</b></color>"},
      {"[PORTALS] ", Colors::Warn, true, "<color=#FFB900><b>[PORTALS] </b></color>"},
      {"ok", Colors::Info, false, "<color=#00BC0E>ok</color>"},
      {"", Colors::Info, false, "<color=#00BC0E></color>"},
      {"odd", static_cast<Colors>(7), false, "<color=#00BC0E>odd</color>"},
  };
  for (const auto& c : cases) EXPECT_EQ(PortalUtils::Colorize(c.text, c.color, c.bold), c.expected);
}

TEST(ObliqueProjection, ReplacesRowTwoAsComputedByHand) {
  // 90° square frustum, near 1, far 100; clip plane z = −2 in view space.
  Matrix4x4 m = Matrix4x4::perspective(90.0f, 1.0f, 1.0f, 100.0f);
  PortalUtils::MakeProjectionMatrixOblique(m, Vector4{0, 0, -1, -2});
  const float a = 2.0f / 0.98f;  // q = P⁻¹(1, 1, 1, 1) = (1, 1, −1, 0.01), C·q = 0.98
  const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1 - a, -2 * a}, {0, 0, -1, 0}};
  expectMatrix(m, expected);
  EXPECT_NEAR(ndcDepth(m, {0, 0, -2}), -1.0f, 1e-5f);
}

TEST(ObliqueProjection, PointsOnTheClipPlaneLandOnTheNearPlane) {
  // Tilted planes, with zero and negative x/y components (a zero counts as positive).
  const Vector4 planes[] = {{0, 0, -1, -3}, {0.3f, -0.4f, -0.866f, -2}, {-0.2f, 0, -0.98f, -1.5f}};
  for (const Vector4& c : planes) {
    Matrix4x4 m = Matrix4x4::perspective(70.0f, 1.5f, 0.1f, 50.0f);
    const Matrix4x4 original = m;
    PortalUtils::MakeProjectionMatrixOblique(m, c);
    for (int row : {0, 1, 3}) {
      for (int col = 0; col < 4; ++col) EXPECT_EQ(m(row, col), original(row, col));
    }
    // A point on the plane straight ahead, and one off to the side.
    for (Vector3 p :
         {Vector3{0, 0, -c.w / c.z}, Vector3{0.2f, 0.1f, (-c.w - 0.2f * c.x - 0.1f * c.y) / c.z}}) {
      EXPECT_NEAR(ndcDepth(m, p), -1.0f, 1e-4f);
    }
  }
}

TEST(OffAxisProjection, EyeInFrontOfTheWindow) {
  // Window 2 × 2 in the plane z = 0, eye 2 in front of it (on the side the normal faces).
  const Matrix4x4 m = PortalUtils::OffAxisProjectionMatrix(0.3f, 10.0f, {-1, -1, 0}, {1, -1, 0},
                                                           {-1, 1, 0}, {0, 0, -2});
  const float expected[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1.5f, -2}, {0, 0, 1, 2}};
  expectMatrix(m, expected);
  EXPECT_NEAR(ndcDepth(m, {0.5f, 0.5f, 0}), -1.0f, 1e-5f);  // the near plane is the window plane
}

TEST(OffAxisProjection, EyeBehindTheWindowSeesThroughTheSameRectangle) {
  const Matrix4x4 m = PortalUtils::OffAxisProjectionMatrix(0.3f, 10.0f, {-1, -1, 0}, {1, -1, 0},
                                                           {-1, 1, 0}, {0, 0, 2});
  const float expected[4][4] = {{2, 0, 0, 0}, {0, -2, 0, 0}, {0, 0, -1.5f, -2}, {0, 0, -1, 2}};
  expectMatrix(m, expected);
  // What lies beyond the window, seen from this eye, is inside the frustum.
  const Vector4 clip = m * Vector4{0, 0, -1, 1};
  EXPECT_GT(clip.w, 0.0f);
  EXPECT_LT(std::abs(clip.z / clip.w), 1.0f);
}

TEST(OffAxisProjection, IgnoresNearAndMovesItsNearPlaneWithTheEye) {
  const Vector3 pa{-1, -1, 0}, pb{1, -1, 0}, pc{-1, 1, 0};
  const Matrix4x4 a =
      PortalUtils::OffAxisProjectionMatrix(0.01f, 10.0f, pa, pb, pc, {0.3f, 0.2f, -2});
  const Matrix4x4 b =
      PortalUtils::OffAxisProjectionMatrix(5.0f, 10.0f, pa, pb, pc, {0.3f, 0.2f, -2});
  EXPECT_EQ(a, b);
  const Matrix4x4 near =
      PortalUtils::OffAxisProjectionMatrix(0.3f, 10.0f, pa, pb, pc, {0, 0, -0.5f});
  EXPECT_NEAR(ndcDepth(near, {0, 0, 0}), -1.0f, 1e-5f);
}

}  // namespace
}  // namespace Quendal::Luminarch
