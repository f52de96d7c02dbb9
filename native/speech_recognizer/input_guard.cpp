/*
 * Screens words, grammars, keywords and search names, answering with an empty string when the
 * input is acceptable and otherwise with the first problem found. setup() loads the model's
 * phones, without which words, grammars and keywords are all refused. addedWord() keeps a record
 * of words and their phone counts, and the grammar and keyword checks consult that record. The
 * checks leave the object unchanged, so a word that passes checkWord() is known to them only after
 * addedWord().
 */
#include "native/speech_recognizer/input_guard.h"

#include <algorithm>

namespace native {
namespace {

// Bytes the grammar syntax reads as operators or separators: a word holding one could never
// be used in a grammar, and '(' ')' '<' '>' '[' ']' would make it look like an alternate
// pronunciation or a filler to the decoder's dictionary.
constexpr std::string_view kReserved = ";=|*+<>()[]{}/\\\"";

// The cast matters where char is signed: the UTF-8 byte 0xC3 would otherwise be -61, fall below
// 0x20 and make accented letters count as control characters.
bool isControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

// The tokens are views into the text and are valid only as long as it is.
std::vector<std::string_view> splitSpaces(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Trailing blanks leave nothing after them: without this test "a " would give "a" and an empty
    // token.
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::string joined(const std::vector<std::string_view>& tokens) {
  std::string text;
  for (const std::string_view token : tokens) {
    if (!text.empty()) text += ' ';
    text += token;
  }
  return text;
}

// Quotes a text for a message, with control characters in hex so that they cannot break up the
// line: a newline (0x0a) has the halves 0 and 10 and comes out as \x0a.
std::string shown(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (isControl(c)) {
      out += "\\x";
      constexpr char kHex[] = "0123456789abcdef";
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string wordProblem(std::string_view word) {
  if (word.empty()) return "an empty word";
  for (const char c : word) {
    if (c == ' ' || c == '\t') return "the word " + shown(word) + " holds a blank";
    if (isControl(c)) return "the word " + shown(word) + " holds a control character";
    if (kReserved.find(c) != std::string_view::npos) {
      return "the word " + shown(word) + " holds '" + std::string(1, c) + "'";
    }
  }
  // The library's own words (the pause after each phrase) start so.
  if (word.substr(0, 2) == "__") return "the word " + shown(word) + " is reserved";
  return "";
}

}  // namespace

// Strips the number of an alternate pronunciation: "go(2)" gives "go". Numbers run from 2 to 999
// without a leading zero, so "go(1)", "go(02)" and "go(x)" come back whole, and checkWord() then
// refuses them for their parenthesis.
std::string_view InputGuard::baseWord(std::string_view word) {
  // The shortest alternate, such as "a(2)", has four bytes.
  if (word.size() < 4 || word.back() != ')') return word;
  const size_t open = word.rfind('(');
  if (open == std::string_view::npos || open == 0) return word;
  const std::string_view number = word.substr(open + 1, word.size() - open - 2);
  if (number.empty() || number.size() > 3 || number.front() == '0' || number == "1" ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return word;
  }
  return word.substr(0, open);
}

bool InputGuard::setup(const std::filesystem::path& modelDir) {
  // Clearing first means that a failed read leaves no phones of an earlier model, and that words
  // recorded under that model are forgotten.
  clear();
  phoneSet_ = PhoneSet::read(modelDir / "mdef");
  return phoneSet_.has_value();
}

void InputGuard::clear() {
  phoneSet_.reset();
  words_.clear();
}

std::string InputGuard::checkWord(std::string_view word, std::string_view phones) const {
  if (!phoneSet_) return "no acoustic model is loaded";
  // Only the base is tested, since the parentheses of a valid alternate are themselves reserved
  // characters.
  if (std::string problem = wordProblem(baseWord(word)); !problem.empty()) return problem;
  const std::vector<std::string_view> tokens = splitSpaces(phones);
  if (tokens.empty()) return "the word " + shown(word) + " has no phones";
  for (const std::string_view phone : tokens) {
    if (std::any_of(phone.begin(), phone.end(), isControl)) {
      return "the phones of " + shown(word) + " hold a control character";
    }
    if (!phoneSet_->contains(phone)) {
      return "the phone " + shown(phone) + " of " + shown(word) + " is not one of the model's";
    }
  }
  return "";
}

void InputGuard::addedWord(std::string_view word, std::string_view phones) {
  const std::vector<std::string_view> tokens = splitSpaces(phones);
  // Rejoined with single spaces so that "G  OW" and "G OW" compare equal, and adding a
  // pronunciation twice does not count its phones twice.
  std::string pronunciation = joined(tokens);
  Word& entry = words_[std::string(word)];
  if (std::find(entry.pronunciations.begin(), entry.pronunciations.end(), pronunciation) !=
      entry.pronunciations.end()) {
    return;
  }
  entry.pronunciations.push_back(std::move(pronunciation));
  // The sum over the word's distinct pronunciations: "G OW" and then "G AH" make 4. checkGrammar()
  // charges this sum for the word.
  entry.phones += tokens.size();
}

std::string InputGuard::checkGrammar(std::string_view jsgf, std::string& decoderText) const {
  // Emptied first and filled only after the last check, so a refused grammar leaves no text
  // behind.
  decoderText.clear();
  if (!phoneSet_) return "no acoustic model is loaded";
  std::string error;
  const std::optional<JsgfGrammar> grammar = JsgfGrammar::parse(jsgf, error);
  if (!grammar) return error;
  for (const std::string& word : grammar->words()) {
    if (words_.find(word) == words_.end()) {
      return "the word " + shown(word) + " is not in the dictionary";
    }
  }
  // One above the largest of these three limits, so that a count held at the cap still exceeds
  // each of them; a cap equal to the limit would pass the strict comparison below.
  const uint64_t cap = std::max({kMaxGrammarStates, kMaxGrammarTransitions, kMaxGrammarPhones}) + 1;
  // The lookup uses the found entry without a test, relying on the loop above to have refused
  // grammars with unknown words.
  const JsgfGrammar::Expansion size = grammar->expansion(
      [this](const std::string& word) { return words_.find(word)->second.phones; }, cap);
  auto over = [](uint64_t value, uint64_t limit) { return value > limit; };
  if (over(size.states, kMaxGrammarStates)) {
    return "the grammar would expand to more than " + std::to_string(kMaxGrammarStates) + " states";
  }
  if (over(size.transitions, kMaxGrammarTransitions)) {
    return "the grammar would expand to more than " + std::to_string(kMaxGrammarTransitions) +
           " transitions";
  }
  if (over(size.phones, kMaxGrammarPhones)) {
    return "the grammar's words would expand to more than " + std::to_string(kMaxGrammarPhones) +
           " phones";
  }
  if (over(size.nulls, kMaxGrammarNulls)) {
    return "the grammar would expand to more than " + std::to_string(kMaxGrammarNulls) +
           " empty transitions (<NULL>, optionals, repetitions)";
  }
  if (size.depth > static_cast<uint64_t>(JsgfGrammar::kMaxDepth)) {
    return "the grammar nests rules deeper than " + std::to_string(JsgfGrammar::kMaxDepth);
  }
  decoderText = grammar->withoutTags(jsgf);
  return "";
}

std::string InputGuard::checkKeyword(std::string_view keyword) const {
  if (!phoneSet_) return "no acoustic model is loaded";
  // A tab is let through because splitSpaces() treats it as a separator; a newline is refused.
  if (std::any_of(keyword.begin(), keyword.end(),
                  [](char c) { return c != '\t' && isControl(c); })) {
    return "the keyword holds a control character";
  }
  const std::vector<std::string_view> words = splitSpaces(keyword);
  if (words.empty()) return "the keyword has no word";
  for (const std::string_view word : words) {
    // The dictionary also holds the model's fillers and the library's own words; a keyword of
    // those would spot silence or noise.
    if (words_.find(std::string(word)) == words_.end()) {
      return "the keyword's word " + shown(word) + " is not in the dictionary";
    }
  }
  return "";
}

// Needs no model, and lets blanks inside the name pass.
std::string InputGuard::checkSearchName(std::string_view name) const {
  if (name.empty()) return "an empty search name";
  if (std::any_of(name.begin(), name.end(), isControl)) {
    return "the search name holds a control character";
  }
  return "";
}

}  // namespace native
