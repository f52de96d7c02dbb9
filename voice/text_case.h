// Letter case of UTF-8 words as the pronunciation dictionaries need it: ASCII, Latin-1 and
// Cyrillic letters are mapped, everything else is left as it is.
#pragma once

#include <string>
#include <string_view>

namespace voice {

std::string toLowerCase(std::string_view text);
std::string toUpperCase(std::string_view text);
// Whether the text begins with a lower-case letter (false for digits, signs and empty text).
bool startsWithLowerCase(std::string_view text);

}  // namespace voice
