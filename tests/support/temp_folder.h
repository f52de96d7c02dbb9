// A private folder in the system's temp folder for the files a test writes, removed with
// everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TempFolder {
 public:
  // Named `prefix` and a unique suffix; the path is empty when it could not be made.
  explicit TempFolder(std::string_view prefix = "mindful-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
