#include "voice/pronunciation_map.h"

#include <gtest/gtest.h>

namespace voice::test {
namespace {

TEST(DictionaryText, EachLineIsAWordAndTheRestOfTheLine) {
  const PronunciationDictionary dict(
      "lamb L AE M\nself\nrom R AA M\r\nodd  two blanks\nlamb X\n\n\n");
  ASSERT_EQ(dict.size(), 5u);
  EXPECT_EQ(dict.word(1), "self");
  EXPECT_EQ(dict.find("lamb"), "L AE M");  // the first line of a repeated word counts
  EXPECT_EQ(dict.find("self"), "self");
  EXPECT_EQ(dict.find("rom"), "R AA M\r");  // only LF separates lines
  EXPECT_EQ(dict.find("odd"), " two blanks");
  EXPECT_FALSE(dict.find("LAMB"));
  EXPECT_FALSE(dict.find(""));
  EXPECT_EQ(PronunciationDictionary("").find(""), "");  // an empty text is one empty line
}

}  // namespace
}  // namespace voice::test
