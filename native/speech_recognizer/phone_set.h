// The phones of an acoustic model: the base phones its model definition (the folder's mdef,
// binary or text) lists. Pronunciations are checked against them before they reach the decoder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace native {

class PhoneSet {
 public:
  // Nothing when the file is missing or is no model definition.
  static std::optional<PhoneSet> read(const std::filesystem::path& mdef);
  // From the bytes of a model definition; nothing when they are none.
  static std::optional<PhoneSet> parse(std::string_view bytes);

  bool contains(std::string_view phone) const;
  const std::vector<std::string>& phones() const { return phones_; }

 private:
  std::vector<std::string> phones_;  // sorted
};

}  // namespace native
