/*
 * Compares the text TraceRow writes with snprintf's, character for character, over signed zeros,
 * ties, extremes and non-finite values, then checks how fields and rows are joined. Chained calls
 * fill a row, and writeTo ends the line and leaves the row empty, so one object can serve for
 * several rows.
 */
#include "scenes/trace_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

namespace scenes::test {
namespace {

// What printf writes for "%.Nf", the format the traces were always written in.
std::string printed(double value, int decimals) {
  // The longest text here is the lowest double at four decimals: a sign, 309 digits, a point and 4
  // decimals make 315 characters, so 512 bytes hold it with its terminator.
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

TEST(TraceRow, DecimalsAreWrittenAsPrintfWritesThem) {
  const double values[] = {0.0,
                           -0.0,
                           0.125,  // a tie: both round to even
                           0.375,
                           2.5e-5,
                           -1.00005,
                           123456789.98765,
                           1e300,
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           static_cast<double>(0.1f),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::nan("")};
  for (double value : values) {
    for (int decimals : {0, 1, 3, 4}) {
      std::ostringstream out;
      TraceRow row;
      row.fixed(value, decimals).writeTo(out);
      EXPECT_EQ(out.str(), printed(value, decimals) + "\n") << value << " to " << decimals;
    }
  }
}

TEST(TraceRow, ValuesAreSeparatedByCommasAndEachRowStartsAfresh) {
  std::ostringstream out;
  TraceRow row;
  row.fixed(1.5, 2).integer(-7).integer(0).fixed(2, 0).writeTo(out);
  // The lowest long long has no positive counterpart, so its digits cannot come from simply
  // negating it.
  row.integer(std::numeric_limits<long long>::min()).writeTo(out);
  row.writeTo(out);  // an empty row is an empty line
  EXPECT_EQ(out.str(), "1.50,-7,0,2\n-9223372036854775808\n\n");
}

}  // namespace
}  // namespace scenes::test
