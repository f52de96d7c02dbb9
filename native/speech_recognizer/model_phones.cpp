/*
 * Reads the first 64 KiB of a model definition, picks the binary or the text reader by its first
 * four bytes, and then drops the fillers from the names found. Each reader gives either the full
 * number of base phones the file declares or an empty list, so a damaged or cut-off file does not
 * yield a partial set. Callers see failure only as an empty result.
 */
#include "native/speech_recognizer/model_phones.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace native {
namespace {

constexpr size_t kMaxPhones = 1000;
// The base phones come first in either format.
constexpr size_t kHeadBytes = size_t{1} << 16;

bool isFiller(const std::string& phone) {
  return phone == "SIL" || phone.find('+') != std::string::npos;
}

uint32_t readWord(const std::string& data, size_t at, bool swap) {
  uint32_t value = 0;
  std::memcpy(&value, data.data() + at, sizeof value);
  // A magic read as "FDMB" means the file has the other byte order, so each integer is reversed.
  if (swap) value = __builtin_bswap32(value);
  return value;
}

// "BMDF", version, length of a format description, the description, ten counts beginning with
// the number of base phones, then the base phones' names, NUL-terminated.
std::vector<std::string> binaryPhones(const std::string& data) {
  const bool swap = data.compare(0, 4, "FDMB") == 0;
  if (data.size() < 12) return {};
  const size_t header = 12 + size_t{readWord(data, 8, swap)};
  // The first test keeps the subtraction from wrapping below zero; 40 bytes hold the ten four-byte
  // counts.
  if (header > data.size() || data.size() - header < 40) return {};
  const uint32_t count = readWord(data, header, swap);
  if (count == 0 || count > kMaxPhones) return {};
  std::vector<std::string> phones;
  size_t at = header + 40;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t end = data.find('\0', at);
    if (end == std::string::npos || end == at) return {};
    phones.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return phones;
}

// "0.3", counts ("42 n_base", ...), comments, then one line per phone; the first n_base lines
// are the base phones.
std::vector<std::string> textPhones(const std::string& data) {
  std::istringstream in(data);
  std::string line;
  if (!std::getline(in, line) || line.rfind("0.3", 0) != 0) return {};
  size_t count = 0;
  std::vector<std::string> phones;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string first;
    std::string second;
    if (!(fields >> first) || first[0] == '#') continue;
    if (fields >> second && second == "n_base") {
      // Text that is not a number gives 0, which the range check refuses.
      count = std::strtoul(first.c_str(), nullptr, 10);
      if (count == 0 || count > kMaxPhones) return {};
      continue;
    }
    if (count == 0) continue;
    // Count lines after n_base, such as "9 n_tri", are not phones.
    if (second.rfind("n_", 0) == 0) continue;
    phones.push_back(first);
    if (phones.size() == count) return phones;
  }
  return {};
}

}  // namespace

std::vector<std::string> modelPhones(const std::filesystem::path& mdef) {
  std::ifstream in(mdef, std::ios::binary);
  if (!in) return {};
  std::string data(kHeadBytes, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  std::vector<std::string> phones =
      data.compare(0, 4, "BMDF") == 0 || data.compare(0, 4, "FDMB") == 0 ? binaryPhones(data)
                                                                         : textPhones(data);
  // Fillers count towards the declared number, so they go only now; dropped earlier, the text
  // reader would run on past the base phones.
  std::erase_if(phones, isFiller);
  return phones;
}

}  // namespace native
