// What is written to standard error while a scope lives, by this process and the C libraries in
// it (they write to the descriptor, not through the C++ streams), for tests of console noise.
#pragma once

#include <string>

namespace test_support {

class StderrCapture {
 public:
  // Sends standard error to the file at `path` until text() or the end of the scope.
  explicit StderrCapture(std::string path);
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts standard error back and returns what was written to it.
  std::string text();

 private:
  void restore();

  std::string path_;
  int saved_ = -1;
};

}  // namespace test_support
