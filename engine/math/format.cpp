#include "engine/math/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace engine {
namespace {

// As a number's default text names them, whatever sign a not-a-number carries.
template <typename T>
const char* nonFinite(T v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return nullptr;
}

template <typename T>
std::string shortest(T v) {
  if (const char* name = nonFinite(v)) return name;
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  if (result.ec != std::errc{}) return {};
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string toString(float v) { return shortest(v); }
std::string toString(double v) { return shortest(v); }
std::string toString(const Vector3& v) { return v.toString(); }

std::string formatFixed(float v, int decimals) {
  if (const char* name = nonFinite(v)) return name;
  decimals = mathf::clamp(decimals, 0, 64);
  // Largest float has 39 integer digits; sign, point and decimals fit with room to spare.
  std::array<char, 128> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) return {};
  std::string text(buffer.data(), result.ptr);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

}  // namespace engine
