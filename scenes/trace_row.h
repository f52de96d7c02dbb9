// One row of a per-frame CSV trace, built without printf (whose decimal conversion is most of
// the cost of a long traced run): values are separated by commas, decimals written as printf's
// "%.Nf" writes them, and the text is kept for its capacity from one row to the next.
#pragma once

#include <iosfwd>
#include <string>

namespace scenes {

class TraceRow {
 public:
  TraceRow& fixed(double value, int decimals);
  TraceRow& integer(long long value);
  // Writes the row and a line end, and starts the next one.
  void writeTo(std::ostream& out);

 private:
  void separate();
  std::string text_;
};

}  // namespace scenes
