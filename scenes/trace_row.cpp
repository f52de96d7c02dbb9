/*
 * Collects numbers as text in one string buffer, putting a comma before a value unless the buffer
 * is empty, until writeTo hands the finished line to the stream.
 */
#include "scenes/trace_row.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace scenes {

void TraceRow::separate() {
  if (!text_.empty()) text_ += ',';
}

TraceRow& TraceRow::fixed(double value, int decimals) {
  separate();
  // Room for the largest double in fixed notation (309 digits) with up to 60 decimals.
  char digits[400];
  const auto written = std::to_chars(digits, digits + sizeof digits, value,
                                     std::chars_format::fixed, std::clamp(decimals, 0, 60));
  text_.append(digits, written.ptr);
  return *this;
}

TraceRow& TraceRow::integer(long long value) {
  separate();
  // A 64-bit value takes at most 20 characters with its sign, so 24 leave room.
  char digits[24];
  text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  return *this;
}

void TraceRow::writeTo(std::ostream& out) {
  text_ += '\n';
  out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  text_.clear();
}

}  // namespace scenes
