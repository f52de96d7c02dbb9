/*
 * Points descriptor 2 at a file and keeps a duplicate of the old one in saved_, which also tells
 * whether a capture is running.
 */
#include "tests/support/stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace test_support {

StderrCapture::StderrCapture(std::string path) : path_(std::move(path)) {
  std::fflush(stderr);
  std::FILE* f = std::fopen(path_.c_str(), "w");
  if (f == nullptr) return;
  saved_ = dup(2);
  dup2(fileno(f), 2);
  std::fclose(f);
}

StderrCapture::~StderrCapture() { restore(); }

void StderrCapture::restore() {
  if (saved_ < 0) return;
  // Flushed while descriptor 2 still leads to the file.
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  saved_ = -1;
}

std::string StderrCapture::text() {
  restore();
  std::ifstream in(path_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace test_support
