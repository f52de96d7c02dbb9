// The grammar reader: what it refuses, with the place named, and that its bound on the word graph
// holds against the decoder library's own grammar builder for what it accepts.
#include "native/speech_recognizer/jsgf_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/native/speech_recognizer/decoder_graph.h"

namespace native {
namespace {

std::string grammarOf(const std::string& rule) {
  return "#JSGF V1.0;\ngrammar test;\npublic <top> = " + rule + ";\n";
}

// Each further + repeats the whole expression before it, so the text grows by one character while
// the graph doubles.
std::string stackedPlus(int count) { return grammarOf("lamb" + std::string(count, '+')); }

// Stands in for a dictionary lookup: with three phones for every word, the expected phone totals
// can be worked out by hand.
uint64_t threePhones(const std::string&) { return 3; }

// The states of the word graph the decoder library builds from `text`; nothing when it fails.
std::optional<int> builtStates(const std::string& text) {
  const std::optional<speech_recognizer_test::DecoderGraph> graph =
      speech_recognizer_test::buildWithDecoder(text);
  if (!graph) return std::nullopt;
  return graph->states;
}

// Each text is read twice, by the parser and by the decoder library, and the two results are
// compared. The bound must not fall below the decoder's real count, or a grammar could pass a
// limit that its graph then exceeds.
TEST(JsgfParserTest, BoundsTheWordGraphTheDecoderBuilds) {
  // Has no public rule yet, so it is a valid grammar only once a case appends one.
  const std::string twoRules = "#JSGF V1.0;\ngrammar test;\n<a> = lamb plum;\n";
  const std::vector<std::string> texts = {
      grammarOf("lamb"),
      grammarOf("lamb plum rom"),
      grammarOf("lamb | plum | rom"),
      grammarOf("(lamb plum) | (rom)"),
      grammarOf("[lamb plum] rom"),
      grammarOf("[lamb | plum]"),
      grammarOf("lamb* plum+"),
      grammarOf("(lamb | plum)+ rom"),
      grammarOf("((lamb plum)+)*"),
      grammarOf("lamb <NULL> plum"),
      grammarOf("/2/ lamb {one} | /0.5/ (plum rom) {two} {three}"),
      grammarOf("(/1/ <NULL> | /9/ lamb) plum | /2/ <NULL>+ | /2/ [<NULL>] | /2/ (<NULL>)"),
      stackedPlus(1),
      stackedPlus(6),
      twoRules + "public <top> = <a> | <a> <a>+;\n",
      twoRules + "<b> = <a> | rom <a>;\npublic <top> = <b> <b> [<a>];\n",
      "#JSGF V1.0 UTF-8 en;\n// a comment\ngrammar com.example.test;\n/* <no_rule> */\n"
      "public <top> = lamb // more\n| plum;\n",
      "#JSGF V1.0;\ngrammar commands;\npublic <command> = (rotate up) | (rotate to the left) | "
      "(stop);",
  };
  for (const std::string& text : texts) {
    std::string error;
    const std::optional<JsgfGrammar> grammar = JsgfGrammar::parse(text, error);
    ASSERT_TRUE(grammar) << text << error;
    // The parser sees the text with its tags, the decoder the same text with them blanked, which
    // is how the two are meant to be used together.
    const std::optional<speech_recognizer_test::DecoderGraph> graph =
        speech_recognizer_test::buildWithDecoder(grammar->withoutTags(text));
    ASSERT_TRUE(graph) << text;
    const std::optional<int> states = graph->states;
    // The decoder gives the qualified name, such as <test.top>, while the parser keeps grammar and
    // rule names apart and without brackets.
    EXPECT_EQ(graph->publicRule, "<" + grammar->name() + "." + grammar->publicRule() + ">");
    // Checked one way only: each word in the decoder's graph must be known to the parser, but the
    // parser may list more.
    for (const std::string& word : graph->words) {
      EXPECT_NE(std::find(grammar->words().begin(), grammar->words().end(), word),
                grammar->words().end())
          << word;
    }
    // The cap is far above what these texts expand to, so the numbers compared are real counts and
    // not the cap itself.
    const JsgfGrammar::Expansion bound = grammar->expansion(threePhones, 1000000);
    EXPECT_GE(bound.states, static_cast<uint64_t>(*states)) << text;
    // Not loose either: one more only where <NULL> stands inside a sequence.
    EXPECT_LE(bound.states, static_cast<uint64_t>(*states) + 1) << text;
    // A connected graph of n states needs at least n - 1 transitions; fewer would mean that some
    // were not counted.
    EXPECT_GE(bound.transitions, bound.states - 1) << text;
  }
}

// One + gives 2 + 1 = 3 states, two give 5, and twelve give 4096 + 1 = 4097. The neighbouring
// copies share a state, hence the single one added to the power of two.
TEST(JsgfParserTest, StackedRepetitionDoublesTheGraph) {
  for (int count = 1; count <= 12; ++count) {
    std::string error;
    const std::optional<JsgfGrammar> grammar = JsgfGrammar::parse(stackedPlus(count), error);
    ASSERT_TRUE(grammar) << error;
    const uint64_t states = grammar->expansion(threePhones, 1000000).states;
    EXPECT_EQ(states, (uint64_t{1} << count) + 1) << count;
    // The decoder really builds the graph only up to ten, which is 1025 states; the last two
    // counts rest on the formula alone.
    if (count <= 10) {
      EXPECT_EQ(states, static_cast<uint64_t>(*builtStates(stackedPlus(count))));
    }
  }
  // Far past what the builder could make in any time, the bound saturates at its cap.
  std::string error;
  // Sixty stay under the nesting limit of 64, so parsing succeeds and the size shows up only in
  // the expansion.
  const std::optional<JsgfGrammar> runaway = JsgfGrammar::parse(stackedPlus(60), error);
  ASSERT_TRUE(runaway) << error;
  // The true count of states would be 2^60 + 1. States, transitions and phones all stop at the cap
  // of 5001, so a caller comparing with a limit of 5000 still sees it exceeded.
  const JsgfGrammar::Expansion bound = runaway->expansion(threePhones, 5001);
  EXPECT_EQ(bound.states, 5001u);
  EXPECT_EQ(bound.transitions, 5001u);
  EXPECT_EQ(bound.phones, 5001u);
  // Depth is not doubled by repetition: it is the 60 stacked + and one level more.
  EXPECT_EQ(bound.depth, 61u);
}

// An optional group or a <NULL> adds one empty transition. A + copies its operand and adds one, so
// n becomes 2n + 1: [lamb]+ has 3, and ten + on <NULL> go 1, 3, 7 and on to 2047. A * adds two
// without copying, so <a>*, where <a> has one, counts 3.
TEST(JsgfParserTest, CountsTheEmptyTransitions) {
  const std::string twoRules = "#JSGF V1.0;\ngrammar test;\n<a> = [lamb] plum;\n";
  const struct {
    std::string text;
    uint64_t nulls;
  } cases[] = {
      {grammarOf("lamb plum | rom"), 0},
      {grammarOf("lamb <NULL> | rom"), 1},
      {grammarOf("[lamb] [plum rom]"), 2},
      {grammarOf("lamb+"), 1},
      {grammarOf("lamb*"), 2},
      {grammarOf("[lamb]+"), 3},
      {grammarOf("<NULL>++++++++++"), 2047},
      {twoRules + "public <top> = <a> <a>*;\n", 1 + 3},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<JsgfGrammar> grammar = JsgfGrammar::parse(c.text, error);
    ASSERT_TRUE(grammar) << c.text << error;
    EXPECT_EQ(grammar->expansion(threePhones, 1000000).nulls, c.nulls) << c.text;
  }
}

TEST(JsgfParserTest, RuleReferencesAreExpandedWhereTheyStand) {
  // Each rule refers to the one before twice: 2^20 copies of the first, in a few lines.
  std::string text = "#JSGF V1.0;\ngrammar test;\n<r0> = lamb | plum;\n";
  // Only 21 short rules are written, but every one after the first doubles the expansion of its
  // predecessor.
  for (int i = 1; i <= 20; ++i) {
    text += "<r" + std::to_string(i) + "> = <r" + std::to_string(i - 1) + "> <r" +
            std::to_string(i - 1) + ">;\n";
  }
  text += "public <top> = <r20>;\n";
  std::string error;
  const std::optional<JsgfGrammar> grammar = JsgfGrammar::parse(text, error);
  ASSERT_TRUE(grammar) << error;
  // The cap of 2^40 lies well above the result, so the exact numbers can be checked. A path of
  // 2^20 copies has 2^20 + 1 states, and each copy carries two words of three phones, 6291456
  // phones in all.
  const JsgfGrammar::Expansion bound = grammar->expansion(threePhones, uint64_t{1} << 40);
  EXPECT_EQ(bound.states, (uint64_t{1} << 20) + 1);
  EXPECT_EQ(bound.phones, uint64_t{3} * 2 * (uint64_t{1} << 20));
  // The word list follows the text and not the expansion: each word appears once, however many
  // copies the graph holds.
  EXPECT_EQ(grammar->words(), (std::vector<std::string>{"lamb", "plum"}));
  EXPECT_EQ(grammar->name(), "test");
  EXPECT_EQ(grammar->publicRule(), "top");
}

TEST(JsgfParserTest, TagsAreBlankedForTheDecoder) {
  const std::string text = grammarOf("lamb{one}plum {<two>} | rom");
  std::string error;
  const std::optional<JsgfGrammar> grammar = JsgfGrammar::parse(text, error);
  ASSERT_TRUE(grammar) << error;
  // Each tag becomes as many spaces as it had characters, five for {one} and seven for {<two>}, so
  // everything after it keeps its position. The <two> inside the tag is no rule reference, or the
  // grammar would be refused for an undefined rule.
  EXPECT_EQ(grammar->withoutTags(text), grammarOf("lamb     plum         | rom"));
  EXPECT_EQ(grammar->words(), (std::vector<std::string>{"lamb", "plum", "rom"}));
}

TEST(JsgfParserTest, RefusesWhatTheDecoderMishandles) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string head = "#JSGF V1.0;\ngrammar test;\n";
  const std::vector<Case> cases = {
      {"", "line 1: the text must begin with #JSGF"},
      {" " + grammarOf("lamb"), "line 1: the text must begin with #JSGF"},
      {"#JSGF V1.0 UTF-8 en more;\ngrammar test;\npublic <top> = lamb;\n",
       "line 1: the #JSGF header has at most three words"},
      {"#JSGF V1.0;\npublic <top> = lamb;\n", "line 2: expected the grammar declaration"},
      {"#JSGF V1.0;\ngrammar test\npublic <top> = lamb;\n", "line 2: expected ';'"},
      {head + "public <top> = lamb\n", "line 4: expected ';' at the end of the rule"},
      {head + "public <top> = lamb | ;\n", "line 3: an alternative without anything in it"},
      {head + "public <top> = (lamb;\n", "line 3: expected ')'"},
      {head + "public <top> = lamb];\n", "line 3: expected ';'"},
      {head + "import <other.*>;\npublic <top> = lamb;\n", "line 3: imports are refused"},
      {head + "public <top> = <other.rule>;\n", "line 3: rules of other grammars are refused"},
      {head + "public <test.top> = lamb;\n", "line 3: rules of other grammars are refused"},
      {head + "public <top> = lamb <missing>;\n", "the undefined rule <missing>"},
      {head + "<a> = lamb;\n", "line 4: the grammar has no public rule"},
      {head + "public <a> = lamb;\npublic <b> = plum;\n", "more than one public rule"},
      {head + "public <top> = lamb;\n<top> = plum;\n", "line 4: the rule <top> is defined twice"},
      {head + "<g00001> = plum;\npublic <top> = (lamb) <g00001>;\n", "is reserved"},
      {head + "<NULL> = plum;\npublic <top> = lamb;\n", "<NULL> cannot be redefined"},
      {head + "public <top> = lamb | <VOID>;\n", "<VOID> is refused"},
      {head + "public <top> = lamb | plum <top>;\n", "the rule <top> refers to itself"},
      {head + "<a> = lamb <b>;\n<b> = plum | <a>;\npublic <top> = <a>;\n", "refers to itself"},
      {head + "public <top> = \"lamb plum\";\n", "quoted tokens are refused"},
      {head + "public <top> = lamb /2/ plum;\n", "a weight stands only before an alternative"},
      {head + "public <top> = /0/ lamb | plum;\n", "a weight must lie between"},
      {head + "public <top> = /" + std::string(400, '9') + "/ lamb;\n",
       "a weight must lie between"},
      {head + "public <top> = /5./ lamb;\n", "must be followed by digits"},
      // The decoder's builder would end the process on these.
      {head + "public <top> = /2/ <NULL> | lamb;\n", "a weight above 1 cannot stand before <NULL>"},
      {head + "public <top> = (/1.5/ <NULL> {t} | /1/ lamb)* plum;\n", "before <NULL> alone"},
      {head + "public <top> = /1e3/ lamb;\n", "expected '/' at the end of the weight"},
      {head + "public <top> = lamb {x} +;\n", "unexpected '+'"},
      {head + "public <top> = lamb {a\\}b};\n", "a tag holds no control characters"},
      {head + "public <top> = lamb;\n// no line break", "must end with a line break"},
      {head + "public <top> = lamb; /* open\n", "line 4: a /* comment is not closed"},
      {head + "public <top> = lamb;\n\x01", "line 4: control character 1"},
      {head + "public <top> = lamb;\nstray", "line 4: expected a rule definition"},
      {head + "public <top> = " + std::string(70, '(') + "lamb" + std::string(70, ')') + ";\n",
       "nested deeper than 64"},
      {head + "public <top> = lamb" + std::string(70, '+') + ";\n", "nested deeper than 64"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(JsgfGrammar::parse(c.text, error)) << c.text;
    // The expected text need only occur somewhere in the message, so a case may leave out the line
    // number or give just the telling part.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n  gave: " << error;
  }
}

}  // namespace
}  // namespace native
