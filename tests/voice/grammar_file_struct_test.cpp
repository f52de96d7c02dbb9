#include "voice/grammar_file_struct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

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

TEST(GrammarText, ReplaceChangesEveryOccurrenceInEveryCommand) {
  GrammarFileStruct g{"g", {"om om", "bom", "hum"}};
  EXPECT_TRUE(g.replace("om", "OM"));
  EXPECT_EQ(g.commands, (Strings{"OM OM", "bOM", "hum"}));
  EXPECT_TRUE(g.replace("", "x"));  // nothing to look for
  EXPECT_EQ(g.commands, (Strings{"OM OM", "bOM", "hum"}));
}

}  // namespace
}  // namespace voice::test
