/*
 * Checks two ways of turning numbers into text. toString gives the shortest digits that read back
 * as the same value, while formatFixed rounds to a set number of decimals and drops the sign of a
 * zero result. Vector3 text uses the fixed form with two decimals.
 */
#include "engine/math/format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace engine {
namespace {

TEST(FormatShortest, FloatUsesShortestRoundTripText) {
  struct Case {
    float v;
    const char* text;
  };
  // The sign of negative zero is kept here, unlike in the fixed form, because the text must
  // restore the same value.
  const Case cases[] = {
      {0.1f, "0.1"},
      {1e-10f, "1e-10"},
      {1.0f, "1"},
      {-2.5f, "-2.5"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1e20f, "1e+20"},
      {123456.78f, "123456.78"},
      {0.3f, "0.3"},
      {16777216.0f, "16777216"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toString(c.v), c.text);
  }
  for (const float v : {0.1f, 1.0f / 3.0f, 2.7182817f, 6.02e23f, 1.17549435e-38f, -123.456f}) {
    // Exact comparison is intended: one digit too few would parse to a neighbouring float.
    EXPECT_EQ(std::strtof(toString(v).c_str(), nullptr), v) << toString(v);
  }
}

TEST(FormatShortest, DoubleKeepsDoublePrecision) {
  EXPECT_EQ(toString(0.1), "0.1");
  EXPECT_EQ(toString(1.0 / 3.0), "0.3333333333333333");
  EXPECT_EQ(toString(1e-300), "1e-300");
  // The float 0.1 is not the double 0.1.
  EXPECT_EQ(toString(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(FormatFixed, RoundsTheStoredValue) {
  struct Case {
    float v;
    int decimals;
    const char* text;
  };
  // Rounding starts from the stored binary value, so 12.345 goes up and 2.675 goes down. -0.004
  // rounds to zero and loses its minus, and a negative number of decimals acts as 0.
  const Case cases[] = {
      {1.0f, 2, "1.00"},       {-2.5f, 2, "-2.50"},         {12.345f, 2, "12.35"},  // 12.3450002...
      {2.675f, 2, "2.67"},  // stored as 2.67499995...
      {-0.004f, 2, "0.00"},    {-0.006f, 2, "-0.01"},       {0.4f, 0, "0"},        {-0.4f, 0, "0"},
      {3.14159f, 4, "3.1416"}, {1e10f, 1, "10000000000.0"}, {7.0f, -3, "7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFixed(c.v, c.decimals), c.text) << c.v << " with " << c.decimals;
  }
  // The largest float has 39 digits before the point; the point and two decimals add 3. A fixed
  // buffer would have to hold all 42.
  EXPECT_EQ(formatFixed(std::numeric_limits<float>::max(), 2).size(), 39u + 3u);
}

TEST(FormatVector3, TwoDecimalsWithSigns) {
  EXPECT_EQ((Vector3{1, -2.5f, 0}).toString(), "(1.00, -2.50, 0.00)");
  EXPECT_EQ((Vector3{0.004f, -0.006f, 12.345f}).toString(), "(0.00, -0.01, 12.35)");
  // Each component drops its own minus sign when it rounds to zero.
  EXPECT_EQ((Vector3{-0.001f, -0.0f, 1000.5f}).toString(), "(0.00, 0.00, 1000.50)");
  EXPECT_EQ(toString(Vector3{-1, 2, -3}), "(-1.00, 2.00, -3.00)");
}

}  // namespace
}  // namespace engine
