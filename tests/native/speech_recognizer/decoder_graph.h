// The decoder library's own reading of a grammar text, to hold the library's grammar checks
// against: the word graph its grammar builder makes (states, words) and the public rule it picks.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace speech_recognizer_test {

struct DecoderGraph {
  std::string publicRule;  // as the decoder names it: "<grammar.rule>"
  int states = 0;
  std::vector<std::string> words;
};

// Nothing when the decoder library cannot parse or build the text. The library's diagnostics
// are silenced.
std::optional<DecoderGraph> buildWithDecoder(const std::string& text);

}  // namespace speech_recognizer_test
