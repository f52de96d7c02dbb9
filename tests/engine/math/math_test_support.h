// Printers and tolerant comparisons shared by the math tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/math/format.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

// Declared in the same namespace as Vector3 so that GoogleTest finds it by argument-dependent
// lookup; otherwise failure messages would fall back to a generic dump.
inline void PrintTo(const Vector3& v, std::ostream* os) {
  *os << "(" << toString(v.x) << ", " << toString(v.y) << ", " << toString(v.z) << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
  *os << "Quaternion(" << toString(q.x) << ", " << toString(q.y) << ", " << toString(q.z) << ", "
      << toString(q.w) << ")";
}

namespace testing_support {

// The comparison is strict, so a tolerance of 0 rejects even identical vectors, and a NaN distance
// fails because comparing it yields false.
inline ::testing::AssertionResult near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-5f) {
  const float d = Vector3::distance(actual, expected);
  if (d < tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is " << d
                                       << " away from " << ::testing::PrintToString(expected);
}

// q and -q are the same rotation. 2 * atan2(|a - b|, |a + b|) stays accurate for tiny
// angles, where acos of the dot product would not.
inline ::testing::AssertionResult sameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float toleranceDeg = 1e-2f) {
  // Flips the expected quaternion onto the same side as the actual one, so that a sign difference
  // does not count as an angle.
  const double s = Quaternion::dot(actual, expected) < 0.0f ? -1.0 : 1.0;
  double diff = 0.0, sum = 0.0;
  const float a[] = {actual.x, actual.y, actual.z, actual.w};
  const float b[] = {expected.x, expected.y, expected.z, expected.w};
  for (int i = 0; i < 4; ++i) {
    diff += (a[i] - s * b[i]) * (a[i] - s * b[i]);
    sum += (a[i] + s * b[i]) * (a[i] + s * b[i]);
  }
  // Twice the atan2 is the angle between the four-component vectors, and a rotation turns by
  // double that, hence 4. For rotations 90 degrees apart the roots are about 0.765 and 1.848,
  // atan2 gives 22.5 degrees, and the result is 90.
  const double deg = 4.0 * std::atan2(std::sqrt(diff), std::sqrt(sum)) * 57.29577951308232;
  if (deg < toleranceDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " differs by " << deg
                                       << " deg from " << ::testing::PrintToString(expected);
}

}  // namespace testing_support
}  // namespace engine
