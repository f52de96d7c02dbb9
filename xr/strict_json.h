// JSON for the simulated headset's files (rooms, user timelines), read strictly: a key given twice
// in one object and a number too large for a double are faults with their place named, where the
// JSON library would let the last key win or throw without saying where. Also reads such a file
// whole, telling a folder or a device from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace xr {

struct JsonFault {
  enum class Kind { Syntax, NumberOutOfRange, DuplicateKey };
  Kind kind = Kind::Syntax;
  // The place as the readers name it: "rooms[0].anchors[2].pose.position[1]"; "" is the top
  // level. For a duplicate key `at` is the member and `container` the object holding it.
  std::string at;
  std::string container;
  std::string key;      // the duplicate key
  std::string message;  // Syntax: the library's text (line and column included);
                        // otherwise "1e400 is out of range for a number (line 1, column 11)"
};

// The document, or nothing with `fault` set.
std::optional<nlohmann::json> parseStrictJson(std::string_view text, JsonFault& fault);

// "a.b" and "a[3]", the way fault places are written; an empty path is the top level. Keys are
// made printable.
std::string jsonMember(const std::string& path, std::string_view key);
std::string jsonElement(const std::string& path, std::size_t index);
// Text from a file, fit for a message: control characters (an escape sequence could take over the
// terminal) become \u00XX, as JSON writes them.
std::string printable(std::string_view text);

// Files larger than this are refused before they are read.
inline constexpr std::uintmax_t kMaxJsonFileBytes = std::uintmax_t{64} << 20;

enum class FileFault { None, CannotOpen, Folder, Device, Empty, TooLarge, ReadFailed };

// Reads the whole file into `text`. Pipes are read like files (up to the same size); devices are
// refused, so /dev/zero cannot fill the memory and /dev/null is not mistaken for bad JSON.
FileFault readJsonFile(const std::filesystem::path& path, std::string& text);
// "is a folder, not a file", "is empty", ...; each reader words CannotOpen its own way.
std::string describe(FileFault fault);

}  // namespace xr
