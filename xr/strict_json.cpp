#include "xr/strict_json.h"

#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace xr {

using Json = nlohmann::json;

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      out += c;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
    out += escaped;
  }
  return out;
}

std::string jsonMember(const std::string& path, std::string_view key) {
  return path.empty() ? printable(key) : path + "." + printable(key);
}

std::string jsonElement(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

namespace {

// "line L, column C" of a byte offset, both counted from 1 as the library counts them.
std::string lineAndColumn(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// Builds the document as the library's own builder does, and in addition refuses a key met twice
// in one object and remembers where it is, so that a fault can be named by its place.
class StrictBuilder final : public nlohmann::json_sax<Json> {
 public:
  StrictBuilder(std::string_view text, JsonFault& fault) : text_(text), fault_(fault) {}

  Json& root() { return root_; }

  bool null() override { return add(Json(nullptr)) != nullptr; }
  bool boolean(bool value) override { return add(Json(value)) != nullptr; }
  bool number_integer(number_integer_t value) override { return add(Json(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) override { return add(Json(value)) != nullptr; }
  bool number_float(number_float_t value, const string_t& /*text*/) override {
    return add(Json(value)) != nullptr;
  }
  bool string(string_t& value) override { return add(Json(std::move(value))) != nullptr; }
  bool binary(binary_t& value) override {
    return add(Json::binary(std::move(value))) != nullptr;  // never met in JSON text
  }

  bool start_object(std::size_t /*elements*/) override { return open(Json::object()); }
  bool start_array(std::size_t /*elements*/) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& key) override {
    Frame& frame = open_.back();
    if (frame.value->contains(key)) {
      fault_.kind = JsonFault::Kind::DuplicateKey;
      fault_.container = path(open_.size() - 1);
      fault_.key = key;
      fault_.at = jsonMember(fault_.container, key);
      fault_.message = "duplicate key";
      return false;
    }
    frame.key = std::move(key);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& e) override {
    if (e.id == 406) {  // a number the double cannot hold
      fault_.kind = JsonFault::Kind::NumberOutOfRange;
      fault_.at = path(open_.size());
      const std::size_t start = position >= lastToken.size() ? position - lastToken.size() : 0;
      fault_.message =
          lastToken + " is out of range for a number (" + lineAndColumn(text_, start) + ")";
      return false;
    }
    fault_.kind = JsonFault::Kind::Syntax;
    fault_.at.clear();
    // Drop the library's "[json.exception.parse_error.N] " prefix; the rest names the place.
    std::string what = e.what();
    if (auto end = what.find("] "); what.starts_with('[') && end != std::string::npos) {
      what.erase(0, end + 2);
    }
    fault_.message = std::move(what);
    return false;
  }

 private:
  struct Frame {
    Json* value;      // an object or array still being read
    std::string key;  // in an object, the member being read
  };

  // The place of the child being read in open_[depth - 1], through every open container above;
  // depth 0 is the top level itself.
  std::string path(std::size_t depth) const {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) {
      const Frame& f = open_[i];
      if (f.value->is_object()) {
        out = jsonMember(out, f.key);
      } else {
        // Inner containers are their parent's last element; the slot being read is the next.
        const std::size_t size = f.value->size();
        out = jsonElement(out, i + 1 < open_.size() ? size - 1 : size);
      }
    }
    return out;
  }

  Json* add(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& frame = open_.back();
    if (frame.value->is_array()) {
      frame.value->push_back(std::move(value));
      return &frame.value->back();
    }
    Json& slot = (*frame.value)[frame.key];
    slot = std::move(value);
    return &slot;
  }

  bool open(Json value) {
    Json* added = add(std::move(value));
    open_.push_back({added, {}});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  std::string_view text_;
  JsonFault& fault_;
  Json root_;
  std::vector<Frame> open_;
};

}  // namespace

std::optional<Json> parseStrictJson(std::string_view text, JsonFault& fault) {
  StrictBuilder builder(text, fault);
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
  return std::move(builder.root());
}

FileFault readJsonFile(const std::filesystem::path& path, std::string& text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return FileFault::CannotOpen;
  if (fs::is_directory(status)) return FileFault::Folder;
  if (fs::is_character_file(status) || fs::is_block_file(status)) return FileFault::Device;
  if (fs::is_regular_file(status)) {
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kMaxJsonFileBytes) return FileFault::TooLarge;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileFault::CannotOpen;
  text.clear();
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxJsonFileBytes) return FileFault::TooLarge;  // a pipe that goes on
  }
  if (in.bad()) return FileFault::ReadFailed;
  if (text.empty()) return FileFault::Empty;
  return FileFault::None;
}

std::string describe(FileFault fault) {
  switch (fault) {
    case FileFault::None:
      return "";
    case FileFault::CannotOpen:
      return "cannot be opened";
    case FileFault::Folder:
      return "is a folder, not a file";
    case FileFault::Device:
      return "is a device, not a file";
    case FileFault::Empty:
      return "is empty";
    case FileFault::TooLarge:
      return "is larger than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB";
    case FileFault::ReadFailed:
      return "could not be read to its end";
  }
  return "";
}

}  // namespace xr
