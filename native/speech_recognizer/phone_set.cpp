#include "native/speech_recognizer/phone_set.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace native {
namespace {

// More than any model has; a file claiming more is damaged.
constexpr uint32_t kMaxPhones = 4096;
constexpr size_t kMaxPhoneName = 64;
constexpr uint32_t kMaxHeader = 1 << 16;
// The binary definition's header, counts and phone names lie well within its first bytes; the
// text one lists its base phones first.
constexpr size_t kReadLimit = 1 << 20;

bool isPhoneName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxPhoneName &&
         std::all_of(name.begin(), name.end(), [](char c) {
           const auto u = static_cast<unsigned char>(c);
           return u > 0x20 && u < 0x7f;
         });
}

// "BMDF", version, header length, header, ten counts (base phones first), then the base phones'
// names, each ending in a zero byte. Written in either byte order; the magic tells which.
std::optional<std::vector<std::string>> binaryPhones(std::string_view bytes) {
  bool swapped = false;
  if (bytes.substr(0, 4) == "FDMB") {
    swapped = true;
  } else if (bytes.substr(0, 4) != "BMDF") {
    return std::nullopt;
  }
  size_t at = 4;
  auto readInt = [&](uint32_t& value) {
    if (bytes.size() - at < 4) return false;
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    if (swapped) std::reverse(b, b + 4);
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
            static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    at += 4;
    return true;
  };
  uint32_t version = 0;
  uint32_t headerLength = 0;
  if (!readInt(version) || !readInt(headerLength) || headerLength > kMaxHeader ||
      bytes.size() - at < headerLength) {
    return std::nullopt;
  }
  at += headerLength;
  uint32_t counts[10] = {};
  for (uint32_t& count : counts) {
    if (!readInt(count)) return std::nullopt;
  }
  const uint32_t phoneCount = counts[0];
  if (phoneCount == 0 || phoneCount > kMaxPhones) return std::nullopt;
  std::vector<std::string> phones;
  for (uint32_t i = 0; i < phoneCount; ++i) {
    const size_t end = bytes.find('\0', at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view name = bytes.substr(at, end - at);
    if (!isPhoneName(name)) return std::nullopt;
    phones.emplace_back(name);
    at = end + 1;
  }
  return phones;
}

// "0.3", counts ("42 n_base", ...), then one line per phone: base, left, right, position,
// attribute, ...; the base phones have "-" for their context and come first.
std::optional<std::vector<std::string>> textPhones(std::string_view bytes) {
  std::istringstream in{std::string(bytes)};
  std::string line;
  bool versionSeen = false;
  uint64_t baseCount = 0;
  std::vector<std::string> phones;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> tokens;
    for (std::string token; fields >> token && tokens.size() < 6;) tokens.push_back(token);
    if (tokens.empty() || tokens.front().front() == '#') continue;
    if (!versionSeen) {
      if (tokens.front() != "0.3") return std::nullopt;
      versionSeen = true;
      continue;
    }
    if (tokens.size() == 2 && tokens[1] == "n_base") {
      const std::string& count = tokens[0];
      if (count.empty() || count.size() > 5 ||
          !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
      }
      baseCount = std::stoull(count);
      if (baseCount == 0 || baseCount > kMaxPhones) return std::nullopt;
      continue;
    }
    if (tokens.size() < 5 || tokens[1] != "-" || tokens[2] != "-" || tokens[3] != "-") continue;
    if (baseCount == 0 || !isPhoneName(tokens[0])) return std::nullopt;
    phones.push_back(tokens[0]);
    if (phones.size() == baseCount) return phones;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PhoneSet> PhoneSet::parse(std::string_view bytes) {
  std::optional<std::vector<std::string>> phones = binaryPhones(bytes);
  if (!phones) phones = textPhones(bytes);
  if (!phones) return std::nullopt;
  std::sort(phones->begin(), phones->end());
  if (std::adjacent_find(phones->begin(), phones->end()) != phones->end()) return std::nullopt;
  PhoneSet set;
  set.phones_ = std::move(*phones);
  return set;
}

std::optional<PhoneSet> PhoneSet::read(const std::filesystem::path& mdef) {
  std::ifstream file(mdef, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes(kReadLimit, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return parse(bytes);
}

bool PhoneSet::contains(std::string_view phone) const {
  return std::binary_search(phones_.begin(), phones_.end(), phone);
}

}  // namespace native
