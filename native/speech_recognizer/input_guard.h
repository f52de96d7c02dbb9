// Checks the texts given to the C interface before the decoder sees them, so that a text does
// nothing beyond what it says: words and their phones, grammars (see jsgf_parser.h, and the
// limits in speech_recognizer.h), keywords and search names. It knows the model's phones and the
// words added so far, with their pronunciations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "native/speech_recognizer/jsgf_parser.h"
#include "native/speech_recognizer/phone_set.h"

namespace native {

class InputGuard {
 public:
  // The limits documented in speech_recognizer.h.
  static constexpr uint64_t kMaxGrammarStates = 5000;
  static constexpr uint64_t kMaxGrammarTransitions = 10000;
  static constexpr uint64_t kMaxGrammarPhones = 100000;
  // The builder closes the graph over empty transitions in time growing with their cube.
  static constexpr uint64_t kMaxGrammarNulls = 100;

  // Reads the phones of the model in `modelDir`; false when they cannot be read, and then every
  // word is refused. Forgets the words added so far either way.
  bool setup(const std::filesystem::path& modelDir);
  void clear();

  // "word(2)", "word(3)"... (as pronunciation dictionaries write them) name another
  // pronunciation of "word": the word to hand to the recognizer, which numbers pronunciations
  // itself. Any other word as it is.
  static std::string_view baseWord(std::string_view word);

  // Each returns "" when the text may go to the decoder, or why not.
  std::string checkWord(std::string_view word, std::string_view phones) const;
  // `decoderText` receives the text to hand to the decoder instead (its tags blanked out).
  std::string checkGrammar(std::string_view jsgf, std::string& decoderText) const;
  std::string checkKeyword(std::string_view keyword) const;
  std::string checkSearchName(std::string_view name) const;

  // The decoder took `word` (a base word) with `phones` (already checked).
  void addedWord(std::string_view word, std::string_view phones);

 private:
  struct Word {
    std::vector<std::string> pronunciations;  // phones joined by single blanks
    uint64_t phones = 0;                      // over all pronunciations
  };

  std::optional<PhoneSet> phoneSet_;
  std::unordered_map<std::string, Word> words_;
};

}  // namespace native
