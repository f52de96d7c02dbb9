// A strict reader of grammar texts (JSGF), run before the decoder sees them: what it refuses never
// reaches the decoder's parser and grammar builder, whose error paths leak; what it accepts comes
// with a bound on the size of the word graph the builder makes of it, which grows exponentially
// with nested repetition.
//
// It reads the part of JSGF the decoder handles well: "#JSGF" with up to three header words, one
// "grammar NAME;", rules "[public] <name> = expansion;" with alternatives, sequences, ( ) groups,
// [ ] optionals, * and +, {tags} after an item (blanked out before the decoder sees the text) and
// /weights/ before an alternative, <NULL>, and comments. It refuses imports, quoted tokens, <VOID>,
// rules of other grammars (dotted names), undefined or repeated rules, rules that refer to
// themselves (directly or through others), more or fewer than one public rule, weights that are
// zero, huge, placed inside a sequence or above 1 before <NULL> alone, and anything the decoder's
// lexer would copy to stdout.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace native {

class JsgfGrammar {
 public:
  // Deeper nesting (groups, optionals, repetitions, rule references) is refused: the decoder's
  // parser and builder recurse on it.
  static constexpr int kMaxDepth = 64;
  static constexpr double kMinWeight = 1e-6;
  static constexpr double kMaxWeight = 1e6;

  // The grammar, or nothing and `error` says why ("line N: ...").
  static std::optional<JsgfGrammar> parse(std::string_view text, std::string& error);

  const std::string& name() const { return name_; }
  const std::string& publicRule() const { return rules_[publicRule_].name; }
  // Every word the rules use, each once, in order of first use.
  const std::vector<std::string>& words() const { return words_; }
  // `text`, the one parsed, with its tags blanked out: the decoder's parser never frees the tags
  // it reads, and its word graph takes nothing from them.
  std::string withoutTags(std::string_view text) const;

  // Upper bounds on what the decoder's builder makes of the public rule: word-graph states,
  // transitions added (before equal ones are merged), phones over the word transitions (each
  // weighing `phonesOf(word)`), how deep it recurses, and the empty transitions among those
  // added. Saturate at `cap`.
  struct Expansion {
    uint64_t states = 0;
    uint64_t transitions = 0;
    uint64_t phones = 0;
    uint64_t depth = 0;
    uint64_t nulls = 0;  // empty transitions among the transitions
  };
  Expansion expansion(const std::function<uint64_t(const std::string&)>& phonesOf,
                      uint64_t cap) const;

 private:
  friend class JsgfReader;

  enum class Kind { Word, Null, Rule, Alternatives, Sequence, Group, Optional, Star, Plus };
  struct Node {
    Kind kind;
    int word = -1;     // Word: index into words_
    int rule = -1;     // Rule: index into rules_, once resolved
    std::string name;  // Rule: as written
    std::vector<int> children;
  };
  struct Rule {
    std::string name;
    bool isPublic = false;
    int body = -1;  // an Alternatives node
    int line = 0;
  };

  std::string name_;
  std::vector<Node> nodes_;
  std::vector<Rule> rules_;
  std::vector<int> order_;  // rules, each after the rules it refers to
  size_t publicRule_ = 0;
  std::vector<std::string> words_;
  std::vector<std::pair<size_t, size_t>> tags_;  // first byte, byte after the end
};

}  // namespace native
