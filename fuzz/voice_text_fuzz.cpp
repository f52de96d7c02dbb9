// Fuzzes the voice layer's texts: a pronunciation dictionary read from the input, and a grammar
// whose commands are the input's lines. Besides crashes and undefined behaviour it checks that
// the dictionary holds each line as its word and phones and finds the first line of each word,
// that the map built from it keeps first entries in order, and that a grammar the voice layer
// would hand a recognizer reads back, under the JSGF rules, as exactly its commands' words.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "voice/grammar_file_struct.h"
#include "voice/pronunciation_map.h"

namespace {

void check(bool ok, const char* what, std::string_view detail = "") {
  if (ok) return;
  std::fprintf(stderr, "voice_text_fuzz: %s [%.*s]\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(at, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

void checkDictionary(std::string_view text) {
  std::string_view trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.remove_suffix(1);
  const std::vector<std::string_view> lines = split(trimmed, '\n');
  const voice::PronunciationDictionary dictionary{std::string(text)};
  check(dictionary.size() == lines.size(), "the dictionary lost or made up lines");

  std::map<std::string_view, std::string_view> first;
  voice::PronunciationMap map;
  std::vector<std::string_view> order;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t blank = line.find(' ');
    const std::string_view word = blank == std::string_view::npos ? line : line.substr(0, blank);
    const std::string_view phones = blank == std::string_view::npos ? line : line.substr(blank + 1);
    check(dictionary.word(i) == word && dictionary.phones(i) == phones, "a line read wrongly",
          line);
    const bool isFirst = first.emplace(word, phones).second;
    if (isFirst) order.push_back(word);
    check(map.insert(std::string(word), std::string(phones)) == isFirst,
          "the map took a word again, or refused a new one", word);
  }
  for (const auto& [word, phones] : first) {
    check(dictionary.find(word) == phones, "the dictionary found the wrong line", word);
    check(map.find(word) && *map.find(word) == phones, "the map found the wrong entry", word);
  }
  // No word holds an LF, so this one is never there.
  check(!dictionary.find(std::string(lines.front()) + "\n"), "a word that no line has");
  check(map.size() == order.size(), "the map's size");
  for (std::size_t k = 0; k < order.size(); ++k) {
    check(map.at(k).word == order[k], "the map's order", order[k]);
  }
  if (!order.empty()) {
    const std::string word(order.back());
    map.set(word, "X");
    check(map.size() == order.size() && map.at(order.size() - 1).phones == "X",
          "set did not replace in place", word);
  }
}

// The JSGF lexical rules: these characters are operators, the rest of the control characters
// and the blank separate tokens.
bool isOperator(char c) {
  return std::string_view(";=|*+<>()[]{}/\\\"").find(c) != std::string_view::npos;
}
bool isSpace(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == ' ' || u < 0x20 || u == 0x7f;
}

// The alternatives of the one rule toString() writes, as word lists; nothing when the text is
// not such a rule.
std::optional<std::vector<std::vector<std::string>>> readRule(std::string_view text) {
  constexpr std::string_view kHead = "#JSGF V1.0;grammar commands;public <command> = ";
  if (!text.starts_with(kHead)) return std::nullopt;
  std::vector<std::string> tokens;
  std::string word;
  for (const char c : text.substr(kHead.size())) {
    if (isSpace(c) || isOperator(c)) {
      if (!word.empty()) tokens.push_back(std::exchange(word, {}));
      if (isOperator(c)) tokens.emplace_back(1, c);
    } else {
      word += c;
    }
  }
  if (!word.empty()) tokens.push_back(word);
  std::vector<std::vector<std::string>> alternatives;
  std::size_t i = 0;
  auto at = [&](std::string_view t) { return i < tokens.size() && tokens[i] == t; };
  while (true) {
    if (!at("(")) return std::nullopt;
    ++i;
    std::vector<std::string> words;
    while (i < tokens.size() && !(tokens[i].size() == 1 && isOperator(tokens[i][0]))) {
      words.push_back(tokens[i++]);
    }
    if (!at(")") || words.empty()) return std::nullopt;  // "()" is no JSGF
    ++i;
    alternatives.push_back(std::move(words));
    if (at(";")) break;
    if (!at("|")) return std::nullopt;
    ++i;
  }
  if (i + 1 != tokens.size()) return std::nullopt;
  return alternatives;
}

void checkGrammar(std::string_view text) {
  voice::GrammarFileStruct grammar{"fuzz", {}};
  if (!text.empty()) {
    for (std::string_view line : split(text, '\n')) grammar.commands.emplace_back(line);
  }
  const std::string jsgf = grammar.toString();
  const auto rule = readRule(jsgf);
  if (!grammar.problem().empty()) {
    // Refused: then the text must indeed not say the commands.
    bool says = rule && rule->size() == grammar.commands.size();
    for (std::size_t k = 0; says && k < grammar.commands.size(); ++k) {
      std::vector<std::string> words;
      for (std::string_view w : split(grammar.commands[k], ' ')) {
        if (!w.empty()) words.emplace_back(w);
      }
      says = words == (*rule)[k];
    }
    check(!says, "a sound grammar was refused", jsgf);
    return;
  }
  check(rule.has_value(), "an accepted grammar does not read back as one rule", jsgf);
  check(rule->size() == grammar.commands.size(), "the rule has other alternatives", jsgf);
  for (std::size_t k = 0; k < grammar.commands.size(); ++k) {
    std::vector<std::string> words;
    for (std::string_view w : split(grammar.commands[k], ' ')) {
      if (!w.empty()) words.emplace_back(w);
    }
    check(words == (*rule)[k], "an alternative is not its command's words", jsgf);
  }
  // Replacing a text by itself changes nothing.
  const std::vector<std::string> before = grammar.commands;
  if (!grammar.commands.empty() && !grammar.commands[0].empty()) {
    const std::string& c = grammar.commands[0];
    grammar.replace(c.substr(0, c.size() / 2 + 1), c.substr(0, c.size() / 2 + 1));
    check(grammar.commands == before, "replacing a text by itself changed the grammar", jsgf);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkDictionary(text);
  checkGrammar(text);
  return 0;
}
