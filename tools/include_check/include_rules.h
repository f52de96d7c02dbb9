// The include rules of the source tree: which folder may include which, and which folders may
// see the headers of a back-end library. `checkTree` reads every C++ file under a root and lists
// the includes that break them; the test command runs it on this tree.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace include_check {

struct Violation {
  std::string file;  // relative to the root, with forward slashes
  int line = 0;
  std::string message;
};

// The layers, bottom up, each with the folders it may include directly (the closure is allowed).
struct FolderRule {
  std::string_view folder;
  std::vector<std::string_view> mayInclude;
};
const std::vector<FolderRule>& folderRules();

// A back-end library's headers, by include-path prefix, and the only folders that include them
// (their mirrors under tests/ too).
struct BackendRule {
  std::string_view library;
  std::vector<std::string_view> headerPrefixes;
  std::vector<std::string_view> folders;
};
const std::vector<BackendRule>& backendRules();

// The violations of one file's text, given its path relative to the root.
std::vector<Violation> checkFile(std::string_view relativePath, std::string_view text);

// Every .h and .cpp under `root`, except build folders and hidden ones.
std::vector<Violation> checkTree(const std::filesystem::path& root);

}  // namespace include_check
