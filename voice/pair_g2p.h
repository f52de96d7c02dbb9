// A made-up word: one the dictionary lacks, or whose pronunciation is to be replaced.
#pragma once

#include <string>

namespace voice {

struct PairG2P {
  std::string Grapheme;  // the word as written
  std::string Phoneme;  // phones separated by blanks, in the dictionary's notation; passed on as is
};

}  // namespace voice
