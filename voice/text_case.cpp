/*
 * Changes letter case by decoding UTF-8 to code points, mapping each and encoding it again. Only
 * one- and two-byte sequences are decoded, which covers the mapped alphabets; bytes of longer
 * sequences travel singly as marked raw values and come out as they went in.
 */
#include "voice/text_case.h"

namespace voice {

namespace {

// Decodes one code point at `i` and advances; malformed bytes pass through one at a time.
char32_t next(std::string_view s, std::size_t& i) {
  // Needs i < s.size(). The bytes D0 90 give (0x10 << 6) | 0x10 = 0x410.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 >= 0xC0 && b0 < 0xE0 && i + 1 < s.size()) {
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if ((b1 & 0xC0) == 0x80) {
      i += 2;
      return static_cast<char32_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
    }
  }
  i += 1;
  // Raw bytes are placed above the last Unicode code point, 0x10FFFF, so no case range can match
  // them and append() can tell them apart.
  return b0 < 0x80 ? static_cast<char32_t>(b0) : static_cast<char32_t>(0x110000 + b0);  // raw byte
}

void append(std::string& out, char32_t c) {
  if (c >= 0x110000) {
    out += static_cast<char>(static_cast<unsigned char>(c - 0x110000));
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    // Two bytes suffice because next() decodes nothing above 0x7FF and the mappings stay below
    // that: 0x430 becomes D0 B0.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isUpper(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
         (c >= 0x400 && c <= 0x42F);
}
bool isLower(char32_t c) {
  // 0xDF and 0xFF count as lower case although upper() leaves them alone, as their capitals lie
  // outside Latin-1.
  return (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) ||
         (c >= 0x430 && c <= 0x45F);
}

char32_t lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;  // А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 80;  // Ѐ..Џ
  return c;
}
char32_t upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

template <class F>
std::string mapLetters(std::string_view text, F map) {
  std::string out;
  out.reserve(text.size());
  // next() advances i, so the loop header has no step.
  for (std::size_t i = 0; i < text.size();) append(out, map(next(text, i)));
  return out;
}

}  // namespace

std::string toLowerCase(std::string_view text) { return mapLetters(text, lower); }
std::string toUpperCase(std::string_view text) { return mapLetters(text, upper); }

bool startsWithLowerCase(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = 0;
  const char32_t c = next(text, i);
  return isLower(c) && !isUpper(c);
}

}  // namespace voice
