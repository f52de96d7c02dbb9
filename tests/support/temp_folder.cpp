/*
 * Makes the folder with mkdtemp, which fills in the six X's in place, and deletes the tree on
 * destruction, ignoring errors.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <system_error>

namespace test_support {

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
