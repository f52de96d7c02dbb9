#include "voice/pronunciation_map.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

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

// Lines are kept as offsets: a blank at either end, an empty line in the middle and a moved
// dictionary must give the same words and phones as the text.
TEST(DictionaryText, EdgesOfALineSurviveTheCompactForm) {
  PronunciationDictionary moved("end \n\n start\nx");
  const PronunciationDictionary dict(std::move(moved));
  ASSERT_EQ(dict.size(), 4u);
  const std::pair<std::string_view, std::string_view> expected[] = {
      {"end", ""}, {"", ""}, {"", "start"}, {"x", "x"}};
  for (std::size_t i = 0; i < dict.size(); ++i) {
    EXPECT_EQ(dict.word(i), expected[i].first) << i;
    EXPECT_EQ(dict.phones(i), expected[i].second) << i;
  }
  EXPECT_EQ(dict.find("end"), "");
  EXPECT_EQ(dict.find(""), "");  // the first of the two empty words
  EXPECT_EQ(dict.find("x"), "x");
}

}  // namespace
}  // namespace voice::test
