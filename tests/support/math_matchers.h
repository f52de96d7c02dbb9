// Tolerant comparisons of vectors, rotations, colours and matrices, for EXPECT_TRUE, and printers
// that show a failed check's values in full.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

// Found by argument-dependent lookup wherever gtest prints these values.
void PrintTo(const Vector3& v, std::ostream* os);
void PrintTo(const Quaternion& q, std::ostream* os);

}  // namespace engine

namespace test_support {

// Closer than `tolerance` to each other.
::testing::AssertionResult near(const engine::Vector3& actual, const engine::Vector3& expected,
                                float tolerance = 1e-4f);
// Each component within `tolerance`.
::testing::AssertionResult nearEach(const engine::Vector3& actual, const engine::Vector3& expected,
                                    float tolerance = 1e-4f);
// Each channel, alpha included, within `tolerance`.
::testing::AssertionResult near(const engine::Color& actual, const engine::Color& expected,
                                float tolerance = 1e-5f);
// Each element within `tolerance`.
::testing::AssertionResult near(const engine::Matrix4x4& actual, const engine::Matrix4x4& expected,
                                float tolerance = 1e-4f);
// The same rotation within `toleranceDeg` degrees; q and -q are the same rotation.
::testing::AssertionResult sameRotation(const engine::Quaternion& actual,
                                        const engine::Quaternion& expected,
                                        float toleranceDeg = 1e-2f);

}  // namespace test_support
