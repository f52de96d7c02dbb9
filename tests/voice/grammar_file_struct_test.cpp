/*
 * Checks the text a grammar is turned into, the replacing of text within its commands, and the
 * check that names the first command the grammar syntax could not take literally. toString() puts
 * commands into its text as they are, so problem() is what tells whether a command would change
 * the grammar's structure.
 */
#include "voice/grammar_file_struct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

// Two commands give two bracketed alternatives, whereas the two words of "hello computer" share
// one bracket.
TEST(GrammarText, IsOneLineOfJsgfWithTheCommandsAsAlternatives) {
  struct Case {
    Strings commands;
    std::string expected;
  };
  const Case cases[] = {
      {{"om"}, "#JSGF V1.0;grammar commands;public <command> = (om);"},
      {{"lamb", "plum"}, "#JSGF V1.0;grammar commands;public <command> = (lamb) | (plum);"},
      {{}, "#JSGF V1.0;grammar commands;public <command> = ;"},
      {{"hello computer", "om"},
       "#JSGF V1.0;grammar commands;public <command> = (hello computer) | (om);"},
  };
  for (const Case& c : cases) {
    // The grammar's own name never reaches the text.
    EXPECT_EQ((GrammarFileStruct{"main", c.commands}.toString()), c.expected);
    EXPECT_EQ((GrammarFileStruct{"other", c.commands}.toString()), c.expected);
  }
}

// Replacement works inside words too, and an empty search text leaves the commands as they were.
TEST(GrammarText, ReplaceChangesEveryOccurrenceInEveryCommand) {
  GrammarFileStruct g{"g", {"om om", "bom", "hum"}};
  EXPECT_TRUE(g.replace("om", "OM"));
  EXPECT_EQ(g.commands, (Strings{"OM OM", "bOM", "hum"}));
  EXPECT_TRUE(g.replace("", "x"));  // nothing to look for
  EXPECT_EQ(g.commands, (Strings{"OM OM", "bOM", "hum"}));
}

}  // namespace
}  // namespace voice::test

namespace voice::test {
namespace {

// An empty answer means the grammar is usable. Otherwise the message gives the command's number,
// counted from 1, and the first character at fault. Letters outside ASCII, apostrophes and hyphens
// pass, so in the third case the fifth command is the first one named. Control characters are
// given by number, and the command's text is then left out of the message. The zero character
// needs the explicit length 6, or the string would end at "om" and pass.
TEST(GrammarProblem, NamesTheFirstCommandTheGrammarSyntaxWouldMisread) {
  const struct {
    std::vector<std::string> commands;
    std::string problem;
  } cases[] = {
      {{"om"}, ""},
      {{"lamb plum", "hello  computer", " ram "}, ""},  // extra blanks only separate words
      {{"ом", "ça", "don't", "e-mail", "yum(2)x"},
       "command 5 (\"yum(2)x\") holds '(', which is "
       "not part of a word in the grammar syntax"},
      {{}, "it has no commands"},
      {{"om", ""}, "command 2 has no word"},
      {{"   "}, "command 1 has no word"},
      // 18 stacked repeats: a short text whose expansion in the decoder runs away.
      {{"a+ + + + + + + + + + + + + + + + + +"},
       "command 1 (\"a+ + + + + + + + + + + + + + + + + +\") holds '+', which is not part of a "
       "word in the grammar syntax"},
      {{"om", "lam) | (vam"},
       "command 2 (\"lam) | (vam\") holds ')', which is not part of a word in the grammar syntax"},
      {{"om;public <x> = y"},
       "command 1 (\"om;public <x> = y\") holds ';', which is not part of a word in the grammar "
       "syntax"},
      {{"om\tram"},
       "command 1 holds the control character 9, which is not part of a word in the grammar "
       "syntax"},
      {{"om", std::string("om\0ram", 6)},
       "command 2 holds the control character 0, which is not part of a word in the grammar "
       "syntax"},
      {{"\x1b[2J"},
       "command 1 holds the control character 27, which is not part of a word in the grammar "
       "syntax"},
  };
  for (const auto& c : cases) {
    const GrammarFileStruct grammar{"g", c.commands};
    EXPECT_EQ(grammar.problem(), c.problem) << grammar.toString();
  }
  // Ties the check to the list itself: each reserved character must be refused even after a
  // harmless word.
  for (const char reserved : GrammarFileStruct::kReservedCharacters) {
    const GrammarFileStruct grammar{"g", {std::string("om") + reserved}};
    EXPECT_NE(grammar.problem(), "") << reserved;
  }
}

}  // namespace
}  // namespace voice::test
