#include "native/speech_recognizer/jsgf_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace native {
namespace {

// The grammar syntax reads these as operators or separators; a word is made of any other
// printable byte (UTF-8 included).
constexpr std::string_view kReserved = ";=|*+<>()[]{}/\\\"";

bool isWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 0x20 && u != 0x7f && kReserved.find(c) == std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isAsciiNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Rule names: ASCII letters, digits, '_' and '-', and UTF-8. A dot would name a rule of another
// grammar.
bool isRuleNameByte(char c) { return isAsciiNameByte(c) || static_cast<unsigned char>(c) >= 0x80; }

// Header words and grammar names ("V1.0", "UTF-8", "en", "com.example.commands").
bool isDeclarationByte(char c) { return isAsciiNameByte(c) || c == '.'; }

// Both terms are at most `cap`, which is far below the overflow.
uint64_t add(uint64_t a, uint64_t b, uint64_t cap) { return std::min(a + b, cap); }

}  // namespace

// Recursive descent over the text; nesting is bounded by kMaxDepth, so is the recursion.
class JsgfReader {
 public:
  JsgfReader(std::string_view text, JsgfGrammar& grammar) : text_(text), g_(grammar) {}

  bool read() { return header() && grammarName() && rules() && resolve() && orderRules(); }
  std::string error;

 private:
  using Kind = JsgfGrammar::Kind;

  bool fail(std::string message) {
    if (error.empty()) error = "line " + std::to_string(line_) + ": " + std::move(message);
    return false;
  }
  bool atEnd() const { return at_ >= text_.size(); }
  char peek(size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  void step() {
    if (text_[at_] == '\n') ++line_;
    ++at_;
  }
  bool startsWith(std::string_view what) const { return text_.substr(at_, what.size()) == what; }

  // Blanks and comments. A "//" comment must end with a line break, a "/*" one with "*/": the
  // decoder's lexer prints an unfinished one to stdout.
  bool skipSpace() {
    while (!atEnd()) {
      const char c = peek();
      if (isBlank(c)) {
        step();
      } else if (startsWith("//")) {
        while (!atEnd() && peek() != '\n') {
          if (!comment()) return false;
        }
        if (atEnd()) return fail("a // comment must end with a line break");
        step();
      } else if (startsWith("/*")) {
        at_ += 2;
        while (!atEnd() && !startsWith("*/")) {
          if (!comment()) return false;
        }
        if (atEnd()) return fail("a /* comment is not closed");
        at_ += 2;
      } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        return fail("control character " + std::to_string(static_cast<unsigned char>(c)));
      } else {
        return true;
      }
    }
    return true;
  }
  bool comment() {
    const auto u = static_cast<unsigned char>(peek());
    if ((u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7f) {
      return fail("control character " + std::to_string(u) + " in a comment");
    }
    step();
    return true;
  }

  // Spaces and tabs only, inside the header and the grammar declaration.
  void skipBlanks() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t')) step();
  }

  std::string_view takeWhile(bool (*accept)(char)) {
    const size_t start = at_;
    while (!atEnd() && accept(peek())) step();
    return text_.substr(start, at_ - start);
  }

  bool expect(char c, std::string_view what) {
    if (peek() != c) return fail("expected " + std::string(what));
    step();
    return true;
  }

  bool keywordAhead(std::string_view keyword) const {
    return startsWith(keyword) && !isWordByte(peek(keyword.size()));
  }

  bool header() {
    if (!startsWith("#JSGF")) return fail("the text must begin with #JSGF");
    at_ += 5;
    for (int words = 0;; ++words) {
      const size_t before = at_;
      skipBlanks();
      if (peek() == ';') break;
      if (at_ == before) return fail("expected a blank after the header word");
      if (words == 3) return fail("the #JSGF header has at most three words");
      if (takeWhile(isDeclarationByte).empty()) return fail("unexpected text in the #JSGF header");
    }
    step();
    return skipSpace();
  }

  bool grammarName() {
    if (!keywordAhead("grammar")) return fail("expected the grammar declaration");
    at_ += 7;
    const size_t before = at_;
    skipBlanks();
    if (at_ == before) return fail("expected a blank after 'grammar'");
    const std::string_view name = takeWhile(isDeclarationByte);
    if (name.empty() || name.front() == '.' || name.back() == '.' ||
        name.find("..") != std::string_view::npos) {
      return fail("expected a grammar name");
    }
    g_.name_ = name;
    skipBlanks();
    if (!expect(';', "';' after the grammar name")) return false;
    return skipSpace();
  }

  bool rules() {
    std::unordered_map<std::string, size_t> seen;
    while (skipSpace() && !atEnd()) {
      if (keywordAhead("import")) return fail("imports are refused");
      JsgfGrammar::Rule rule;
      rule.line = line_;
      if (keywordAhead("public")) {
        at_ += 6;
        rule.isPublic = true;
        if (!skipSpace()) return false;
      }
      if (!expect('<', "a rule definition")) return false;
      std::string name;
      if (!ruleName(name)) return false;
      if (name == "NULL" || name == "VOID") return fail("<" + name + "> cannot be redefined");
      // The decoder names its own inner rules "g" and digits; such a name would clash with them.
      if (name.size() > 1 && name[0] == 'g' &&
          std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return fail("the rule name <" + name + "> is reserved");
      }
      if (!seen.emplace(name, g_.rules_.size()).second) {
        return fail("the rule <" + name + "> is defined twice");
      }
      rule.name = std::move(name);
      if (!skipSpace() || !expect('=', "'=' after the rule name")) return false;
      if (!alternatives(1, rule.body)) return false;
      if (!skipSpace() || !expect(';', "';' at the end of the rule")) return false;
      g_.rules_.push_back(std::move(rule));
    }
    if (!error.empty()) return false;
    size_t publicCount = 0;
    for (size_t i = 0; i < g_.rules_.size(); ++i) {
      if (!g_.rules_[i].isPublic) continue;
      g_.publicRule_ = i;
      ++publicCount;
    }
    if (publicCount != 1) {
      // The decoder would listen to one of them, whichever its hash table yields first.
      return fail(publicCount == 0 ? "the grammar has no public rule"
                                   : "the grammar has more than one public rule");
    }
    return true;
  }

  // After the '<'; reads up to and including the '>'.
  bool ruleName(std::string& name) {
    name = takeWhile(isRuleNameByte);
    if (name.empty() || peek() != '>') {
      return fail(peek() == '.' ? "rules of other grammars are refused" : "bad rule name");
    }
    step();
    return true;
  }

  int newNode(Kind kind) {
    g_.nodes_.push_back(JsgfGrammar::Node{kind, -1, -1, {}, {}});
    return static_cast<int>(g_.nodes_.size()) - 1;
  }

  bool alternatives(int depth, int& out) {
    if (depth > JsgfGrammar::kMaxDepth) {
      return fail("nested deeper than " + std::to_string(JsgfGrammar::kMaxDepth));
    }
    out = newNode(Kind::Alternatives);
    for (;;) {
      int seq = -1;
      if (!sequence(depth, seq)) return false;
      g_.nodes_[static_cast<size_t>(out)].children.push_back(seq);
      if (!skipSpace()) return false;
      if (peek() != '|') return true;
      step();
    }
  }

  bool sequence(int depth, int& out) {
    out = newNode(Kind::Sequence);
    double weighed = 1;
    for (bool first = true;; first = false) {
      if (!skipSpace()) return false;
      const char c = peek();
      if (atEnd() || c == '|' || c == ';' || c == ')' || c == ']') {
        if (first) return fail("an alternative without anything in it");
        // The builder gives <NULL> alone the weight as its probability, and ends the process
        // on one above 1.
        const std::vector<int>& items = g_.nodes_[static_cast<size_t>(out)].children;
        if (weighed > 1 && items.size() == 1 &&
            g_.nodes_[static_cast<size_t>(items.front())].kind == Kind::Null) {
          return fail("a weight above 1 cannot stand before <NULL> alone");
        }
        return true;
      }
      if (c == '/') {
        if (!first) return fail("a weight stands only before an alternative");
        if (!weight(weighed) || !skipSpace()) return false;
      }
      int item = -1;
      if (!atom(depth, item)) return false;
      int itemDepth = depth;
      // Repetitions bind to the atom, tags follow them.
      for (;;) {
        if (!skipSpace()) return false;
        if (peek() != '*' && peek() != '+') break;
        if (++itemDepth > JsgfGrammar::kMaxDepth) {
          return fail("nested deeper than " + std::to_string(JsgfGrammar::kMaxDepth));
        }
        const int repeat = newNode(peek() == '*' ? Kind::Star : Kind::Plus);
        g_.nodes_[static_cast<size_t>(repeat)].children.push_back(item);
        item = repeat;
        step();
      }
      while (peek() == '{') {
        if (!tag() || !skipSpace()) return false;
      }
      g_.nodes_[static_cast<size_t>(out)].children.push_back(item);
    }
  }

  bool weight(double& value) {
    step();  // '/'
    const size_t start = at_;
    const std::string_view whole = takeWhile([](char c) { return c >= '0' && c <= '9'; });
    std::string_view fraction;
    if (peek() == '.') {
      step();
      fraction = takeWhile([](char c) { return c >= '0' && c <= '9'; });
      if (fraction.empty()) return fail("a weight's '.' must be followed by digits");
    }
    if (whole.empty() && fraction.empty()) return fail("a weight must be a number");
    const std::string_view number = text_.substr(start, at_ - start);
    if (!expect('/', "'/' at the end of the weight")) return false;
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (status != std::errc() || end != number.data() + number.size() || !std::isfinite(value) ||
        value < JsgfGrammar::kMinWeight || value > JsgfGrammar::kMaxWeight) {
      return fail("a weight must lie between 0.000001 and 1000000");
    }
    return true;
  }

  bool tag() {
    const size_t start = at_;
    step();  // '{'
    while (!atEnd() && peek() != '}') {
      const char c = peek();
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7f || c == '{' || c == '\\') {
        return fail("a tag holds no control characters, '{' or '\\'");
      }
      step();
    }
    if (!expect('}', "'}' at the end of the tag")) return false;
    g_.tags_.emplace_back(start, at_);
    return true;
  }

  bool atom(int depth, int& out) {
    const char c = peek();
    if (c == '<') {
      step();
      std::string name;
      if (!ruleName(name)) return false;
      if (name == "VOID") return fail("<VOID> is refused");
      if (name == "NULL") {
        out = newNode(Kind::Null);
        return true;
      }
      out = newNode(Kind::Rule);
      g_.nodes_[static_cast<size_t>(out)].name = std::move(name);
      return true;
    }
    if (c == '(' || c == '[') {
      step();
      int inner = -1;
      if (!alternatives(depth + 1, inner)) return false;
      if (!skipSpace() || !expect(c == '(' ? ')' : ']', c == '(' ? "')'" : "']'")) return false;
      out = newNode(c == '(' ? Kind::Group : Kind::Optional);
      g_.nodes_[static_cast<size_t>(out)].children.push_back(inner);
      return true;
    }
    if (c == '"') return fail("quoted tokens are refused");
    const std::string_view word = takeWhile(isWordByte);
    if (word.empty()) return fail(std::string("unexpected '") + c + "'");
    out = newNode(Kind::Word);
    const auto [known, added] = wordIndex_.emplace(word, static_cast<int>(g_.words_.size()));
    if (added) g_.words_.emplace_back(word);
    g_.nodes_[static_cast<size_t>(out)].word = known->second;
    return true;
  }

  bool resolve() {
    std::unordered_map<std::string_view, int> index;
    for (size_t i = 0; i < g_.rules_.size(); ++i) {
      index.emplace(g_.rules_[i].name, static_cast<int>(i));
    }
    for (JsgfGrammar::Node& node : g_.nodes_) {
      if (node.kind != Kind::Rule) continue;
      const auto found = index.find(node.name);
      if (found == index.end()) {
        error = "the grammar refers to the undefined rule <" + node.name + ">";
        return false;
      }
      node.rule = found->second;
    }
    return true;
  }

  // Each rule after the rules it refers to; a rule left over is part of a cycle.
  bool orderRules() {
    const size_t count = g_.rules_.size();
    std::vector<std::vector<int>> usedBy(count);
    std::vector<size_t> pending(count, 0);
    for (size_t r = 0; r < count; ++r) {
      std::vector<int> stack{g_.rules_[r].body};
      std::vector<int> refs;
      while (!stack.empty()) {
        const JsgfGrammar::Node& node = g_.nodes_[static_cast<size_t>(stack.back())];
        stack.pop_back();
        if (node.kind == Kind::Rule) refs.push_back(node.rule);
        stack.insert(stack.end(), node.children.begin(), node.children.end());
      }
      std::sort(refs.begin(), refs.end());
      refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
      pending[r] = refs.size();
      for (const int used : refs) usedBy[static_cast<size_t>(used)].push_back(static_cast<int>(r));
    }
    std::vector<int> ready;
    for (size_t r = 0; r < count; ++r) {
      if (pending[r] == 0) ready.push_back(static_cast<int>(r));
    }
    while (!ready.empty()) {
      const int r = ready.back();
      ready.pop_back();
      g_.order_.push_back(r);
      for (const int user : usedBy[static_cast<size_t>(r)]) {
        if (--pending[static_cast<size_t>(user)] == 0) ready.push_back(user);
      }
    }
    if (g_.order_.size() == count) return true;
    for (size_t r = 0; r < count; ++r) {
      if (pending[r] == 0) continue;
      line_ = g_.rules_[r].line;
      // Repetition is written with * and +; the decoder follows only some self-references, and
      // those oddly.
      return fail("the rule <" + g_.rules_[r].name + "> refers to itself");
    }
    return false;
  }

  std::string_view text_;
  JsgfGrammar& g_;
  std::unordered_map<std::string_view, int> wordIndex_;  // views into text_
  size_t at_ = 0;
  int line_ = 1;
};

std::optional<JsgfGrammar> JsgfGrammar::parse(std::string_view text, std::string& error) {
  JsgfGrammar grammar;
  JsgfReader reader(text, grammar);
  if (!reader.read()) {
    error = reader.error.empty() ? "the grammar does not parse" : reader.error;
    return std::nullopt;
  }
  error.clear();
  return grammar;
}

std::string JsgfGrammar::withoutTags(std::string_view text) const {
  std::string blanked(text);
  for (const auto& [first, end] : tags_) {
    if (end <= blanked.size()) std::fill(blanked.begin() + first, blanked.begin() + end, ' ');
  }
  return blanked;
}

// The builder walks the public rule and expands every rule reference, group, optional and
// repetition in place (a rule used twice is built twice). Within a sequence, each item but the
// last ends in a new state; a repetition is an inner rule "A | A <self>" (+) or
// "<NULL> | A <self>" (*), an optional one "<NULL> | A"; words, <NULL> and the step back of a
// repetition are transitions, <NULL>, an optional's way round and a repetition's step back
// empty ones. (The builder then closes the graph over empty transitions: at most the square of
// the empty transitions more, found in time growing with their cube.)
JsgfGrammar::Expansion JsgfGrammar::expansion(
    const std::function<uint64_t(const std::string&)>& phonesOf, uint64_t cap) const {
  cap = std::min<uint64_t>(cap, uint64_t{1} << 62);
  // `states`: states made inside the expansion of a node, between the entry and exit given.
  std::vector<Expansion> ruleCost(rules_.size());
  std::vector<uint64_t> wordPhones(words_.size());
  for (size_t w = 0; w < words_.size(); ++w) wordPhones[w] = std::min(cap, phonesOf(words_[w]));

  const auto cost = [&](const auto& self, int index) -> Expansion {
    const Node& node = nodes_[static_cast<size_t>(index)];
    Expansion out;
    switch (node.kind) {
      case Kind::Word:
        out.transitions = 1;
        out.phones = wordPhones[static_cast<size_t>(node.word)];
        return out;
      case Kind::Null:
        out.transitions = 1;
        out.nulls = 1;
        return out;
      case Kind::Rule: {
        out = ruleCost[static_cast<size_t>(node.rule)];
        out.depth = add(out.depth, 1, cap);
        return out;
      }
      case Kind::Alternatives:
        for (const int child : node.children) {
          const Expansion seq = self(self, child);
          out.states = add(out.states, seq.states, cap);
          out.transitions = add(out.transitions, seq.transitions, cap);
          out.nulls = add(out.nulls, seq.nulls, cap);
          out.phones = add(out.phones, seq.phones, cap);
          out.depth = std::max(out.depth, seq.depth);
        }
        return out;
      case Kind::Sequence:
        for (size_t i = 0; i < node.children.size(); ++i) {
          const Expansion item = self(self, node.children[i]);
          const bool last = i + 1 == node.children.size();
          out.states = add(out.states, add(item.states, last ? 0 : 1, cap), cap);
          out.transitions = add(out.transitions, item.transitions, cap);
          out.nulls = add(out.nulls, item.nulls, cap);
          out.phones = add(out.phones, item.phones, cap);
          out.depth = std::max(out.depth, item.depth);
        }
        return out;
      case Kind::Group:
      case Kind::Optional: {
        out = self(self, node.children.front());
        if (node.kind == Kind::Optional) {
          out.transitions = add(out.transitions, 1, cap);
          out.nulls = add(out.nulls, 1, cap);
        }
        out.depth = add(out.depth, 1, cap);
        return out;
      }
      case Kind::Star:
      case Kind::Plus: {
        const Expansion a = self(self, node.children.front());
        const bool plus = node.kind == Kind::Plus;
        // +: A, then A and the step back. *: <NULL>, then A and the step back.
        out.states = add(plus ? a.states : 0, add(a.states, 1, cap), cap);
        out.transitions = add(plus ? a.transitions : 1, add(a.transitions, 1, cap), cap);
        out.nulls = add(plus ? a.nulls : 1, add(a.nulls, 1, cap), cap);
        out.phones = add(plus ? a.phones : 0, a.phones, cap);
        out.depth = add(a.depth, 1, cap);
        return out;
      }
    }
    return out;
  };
  for (const int r : order_) {
    ruleCost[static_cast<size_t>(r)] = cost(cost, rules_[static_cast<size_t>(r)].body);
  }
  Expansion total = ruleCost[publicRule_];
  // The start state and the public rule's exit.
  total.states = add(total.states, 2, cap);
  total.depth = add(total.depth, 1, cap);
  return total;
}

}  // namespace native
