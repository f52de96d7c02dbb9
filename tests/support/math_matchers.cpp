/*
 * Compares engine maths values within a tolerance and explains a mismatch in the returned
 * AssertionResult. Vectors and quaternions are printed through gtest's PrintToString, which picks
 * up the PrintTo overloads defined here, while colours go through the local describe. The values
 * themselves are formatted by engine::toString.
 */
#include "tests/support/math_matchers.h"

#include <cmath>
#include <string>

#include "engine/math/format.h"

namespace engine {

void PrintTo(const Vector3& v, std::ostream* os) {
  *os << "(" << toString(v.x) << ", " << toString(v.y) << ", " << toString(v.z) << ")";
}

void PrintTo(const Quaternion& q, std::ostream* os) {
  *os << "Quaternion(" << toString(q.x) << ", " << toString(q.y) << ", " << toString(q.z) << ", "
      << toString(q.w) << ")";
}

}  // namespace engine

namespace test_support {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;
using ::testing::PrintToString;

namespace {

std::string describe(const engine::Color& c) {
  return "(" + engine::toString(c.r) + ", " + engine::toString(c.g) + ", " + engine::toString(c.b) +
         ", " + engine::toString(c.a) + ")";
}

}  // namespace

AssertionResult near(const engine::Vector3& actual, const engine::Vector3& expected,
                     float tolerance) {
  // Measures straight-line distance, which is stricter than nearEach: 0.00009 off on each axis is
  // about 0.000156 away, so it fails at 0.0001 where nearEach passes. The bound is exclusive, so a
  // tolerance of 0 rejects even equal vectors.
  const float d = engine::Vector3::distance(actual, expected);
  if (d < tolerance) return AssertionSuccess();
  return AssertionFailure() << PrintToString(actual) << " is " << d << " away from "
                            << PrintToString(expected);
}

AssertionResult nearEach(const engine::Vector3& actual, const engine::Vector3& expected,
                         float tolerance) {
  // The bounds are inclusive, so a tolerance of 0 accepts equal values. A NaN component makes its
  // comparison false and fails the check.
  if (std::abs(actual.x - expected.x) <= tolerance &&
      std::abs(actual.y - expected.y) <= tolerance &&
      std::abs(actual.z - expected.z) <= tolerance) {
    return AssertionSuccess();
  }
  return AssertionFailure() << "got " << PrintToString(actual) << ", expected "
                            << PrintToString(expected) << " within " << tolerance;
}

AssertionResult near(const engine::Color& actual, const engine::Color& expected, float tolerance) {
  if (std::abs(actual.r - expected.r) <= tolerance &&
      std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance &&
      std::abs(actual.a - expected.a) <= tolerance) {
    return AssertionSuccess();
  }
  return AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected)
                            << " within " << tolerance;
}

AssertionResult near(const engine::Matrix4x4& actual, const engine::Matrix4x4& expected,
                     float tolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Stops at the first element out of tolerance, row by row, so the message names that one
      // alone.
      if (std::fabs(actual(r, c) - expected(r, c)) > tolerance) {
        return AssertionFailure() << "element (" << r << ", " << c << ") is "
                                  << engine::toString(actual(r, c)) << ", expected "
                                  << engine::toString(expected(r, c));
      }
    }
  }
  return AssertionSuccess();
}

// 2 * atan2(|a - b|, |a + b|) stays accurate for tiny angles, where acos of the dot product would
// not.
AssertionResult sameRotation(const engine::Quaternion& actual, const engine::Quaternion& expected,
                             float toleranceDeg) {
  // Flips expected to the same side as actual. Without this, q against -q would measure 360
  // degrees instead of 0.
  const double s = engine::Quaternion::dot(actual, expected) < 0.0f ? -1.0 : 1.0;
  double diff = 0.0, sum = 0.0;
  const float a[] = {actual.x, actual.y, actual.z, actual.w};
  const float b[] = {expected.x, expected.y, expected.z, expected.w};
  for (int i = 0; i < 4; ++i) {
    // s is a double, so the float components are widened before subtracting and small differences
    // keep their precision.
    diff += (a[i] - s * b[i]) * (a[i] - s * b[i]);
    sum += (a[i] + s * b[i]) * (a[i] + s * b[i]);
  }
  // For unit quaternions the arctangent is a quarter of the rotation between them, hence the 4;
  // the last factor turns radians into degrees. Identity against a 90 degree turn gives lengths of
  // about 0.765 and 1.848, an arctangent of 22.5 degrees, and so 90.
  const double deg = 4.0 * std::atan2(std::sqrt(diff), std::sqrt(sum)) * 57.29577951308232;
  if (deg < toleranceDeg) return AssertionSuccess();
  return AssertionFailure() << PrintToString(actual) << " differs by " << deg << " deg from "
                            << PrintToString(expected);
}

}  // namespace test_support
