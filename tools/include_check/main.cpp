// include_check ROOT: lists the includes under ROOT that break the layout's rules; exit 1 if any.
#include <iostream>

#include "tools/include_check/include_rules.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: include_check ROOT\n";
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(argv[1], ec)) {
    std::cerr << "include_check: " << argv[1] << " is not a folder\n";
    return 2;
  }
  const auto violations = include_check::checkTree(argv[1]);
  for (const auto& v : violations)
    std::cerr << v.file << ":" << v.line << ": " << v.message << "\n";
  if (!violations.empty()) {
    std::cerr << "include_check: " << violations.size() << " include(s) break the layout\n";
    return 1;
  }
  return 0;
}
