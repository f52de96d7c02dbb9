/*
 * Checks how grammars and pronunciation dictionaries turn into the texts and word lists the
 * recognizer is given. DictionaryProbe opens up the dictionary work of the base class, and
 * DictionaryTest points the world's streaming folder at a temporary one. A test installs a
 * dictionary text, then calls reduce(), which looks up the words of the grammars and the keyword
 * and may rewrite both to the dictionary's letter case. Missing words are reported to the host,
 * while a missing dictionary gives no map at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/test_platform.h"
#include "tests/voice/voice_test_support.h"
#include "voice/base_speech_recognizer.h"
#include "voice/grammar_file_struct.h"
#include "voice/pronunciation_map.h"

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

// Each command gets its own brackets, so a command of several words stays one alternative. Without
// commands the rule is left empty before the semicolon.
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

// Matching is by substring, not by word, which is why "bom" turns into "bOM". An empty search text
// counts as success and changes nothing.
TEST(GrammarText, ReplaceChangesEveryOccurrenceInEveryCommand) {
  GrammarFileStruct g{"g", {"om om", "bom", "hum"}};
  EXPECT_TRUE(g.replace("om", "OM"));
  EXPECT_EQ(g.commands, (Strings{"OM OM", "bOM", "hum"}));
  EXPECT_TRUE(g.replace("", "x"));  // nothing to look for
  EXPECT_EQ(g.commands, (Strings{"OM OM", "bOM", "hum"}));
}

TEST(DictionaryText, EachLineIsAWordAndTheRestOfTheLine) {
  // A line is split at its first blank, so "odd  two blanks" keeps the second blank in its value,
  // and a line without a blank is both word and value.
  const PronunciationDictionary dict(
      "lamb L AE M\nself\nrom R AA M\r\nodd  two blanks\nlamb X\n\n\n");
  // The repeated "lamb" counts as an entry of its own, but the empty lines at the end do not, so
  // looking up an empty word finds nothing.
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

// A back end that exposes the dictionary work of the base.
class DictionaryProbe : public BaseSpeechRecognizer {
 public:
  using BaseSpeechRecognizer::BaseSpeechRecognizer;
  // The host is set first because errors met during the lookup are reported through it. Both
  // `grammars` and `keyword` may come back in another letter case.
  std::optional<PronunciationMap> reduce(IParlomir* host, const std::string& language,
                                         std::vector<GrammarFileStruct>& grammars,
                                         std::string& keyword) {
    _parent = host;
    return getWordsPhones(language, grammars, keyword);
  }
  void logText(const std::string& text) { onRecieveLogMess(text); }
  void errorText(const std::string& text) { onError(text); }

  // These overrides exist so that the class can be instantiated; the tests here don't depend on
  // them.
  void switchGrammar(const std::string&) override {}
  void searchKeyword() override {}
  void initialization(IParlomir*, const std::string&, std::vector<GrammarFileStruct>&,
                      const std::string&, const std::string&) override {}
  void setVadThreshold(double) override {}

 protected:
  void setKeywordThreshold(double) override {}
  void freeResource() override {}
};

// Keeps the map's own order, so the comparisons below also check the order of entries.
Strings words(const PronunciationMap& map) {
  Strings out;
  for (const auto& e : map) out.push_back(e.word + " " + e.phones);
  return out;
}

// With five entries the middle one is "lamb", or "LAMB" in the other text, and that entry decides
// which letter case the dictionary is taken to have.
constexpr const char* kLowerDictionary =
    "bom B AA M\nhome HH OW M\nlamb L AE M\nplum P L AH M\nrom R AA M\n";
constexpr const char* kUpperDictionary =
    "BOM B AA M\nHOME HH OW M\nLAMB L AE M\nPLUM P L AH M\nROM R AA M\n";

class DictionaryTest : public ::testing::Test {
 protected:
  // Without this the lookup would read the world's default streaming folder instead of the files a
  // test installs.
  DictionaryTest() { world.application().setStreamingAssetsPath(folder.path().string()); }

  // Has to run before reduce(); until then the folder holds no dictionary.
  void install(const std::string& text) {
    writeText(folder / "Voxmere.Dictionaries/EngDictionary.txt", text);
  }

  std::optional<PronunciationMap> reduce(std::vector<GrammarFileStruct>& grammars,
                                         std::string& keyword,
                                         const std::string& language = "en_US") {
    return probe.reduce(&host, language, grammars, keyword);
  }

  TempFolder folder;
  engine::World world;
  RecordingHost host;
  DictionaryProbe probe{world};
};

// Entries follow first use: "lamb" and "plum" from the first command, then the keyword. The
// repeats in the second command and in the second grammar add nothing, and the unused "bom" and
// "home" are left out.
TEST_F(DictionaryTest, KeepsOnlyTheWordsOfGrammarsAndKeywordOnce) {
  install(kLowerDictionary);
  std::vector<GrammarFileStruct> grammars{{"a", {"lamb plum", "plum"}}, {"b", {"lamb"}}};
  std::string keyword = "rom";
  const auto map = reduce(grammars, keyword);
  ASSERT_TRUE(map);
  EXPECT_EQ(words(*map), (Strings{"lamb L AE M", "plum P L AH M", "rom R AA M"}));
  EXPECT_EQ(grammars[0].commands,
            (Strings{"lamb plum", "plum"}));  // already in the dictionary's case
  EXPECT_EQ(keyword, "rom");
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(probe.graphemeIsLower());
}

// The caller's commands and keyword are changed in place, so that they match the words the
// recognizer will know. Made-up words come after the keyword and get the same letter case, though
// their phones stay as given.
TEST_F(DictionaryTest, AnUpperCaseDictionaryUpperCasesCommandsKeywordAndMadeUpWords) {
  install(kUpperDictionary);
  probe.addPairG2P({"zzz", "Z Z"});
  std::vector<GrammarFileStruct> grammars{{"a", {"lamb plum", "home"}}};
  std::string keyword = "rom";
  const auto map = reduce(grammars, keyword);
  ASSERT_TRUE(map);
  EXPECT_FALSE(probe.graphemeIsLower());
  EXPECT_EQ(grammars[0].commands, (Strings{"LAMB PLUM", "HOME"}));
  EXPECT_EQ(keyword, "ROM");
  EXPECT_EQ(words(*map),
            (Strings{"LAMB L AE M", "PLUM P L AH M", "HOME HH OW M", "ROM R AA M", "ZZZ Z Z"}));
}

// The middle of the three entries is "2nd", and a digit is not a lower-case letter. The command
// word therefore becomes "LAMB" and is not found among lower-case entries. The result is an empty
// map, which differs from no map.
TEST_F(DictionaryTest, AMiddleEntryStartingWithADigitCountsAsUpperCase) {
  install("bom B AA M\n2nd S EH K AH N D\nlamb L AE M\n");
  std::vector<GrammarFileStruct> grammars{{"a", {"lamb"}}};
  std::string keyword;
  const auto map = reduce(grammars, keyword);
  ASSERT_TRUE(map);
  EXPECT_FALSE(probe.graphemeIsLower());
  EXPECT_TRUE(map->empty());  // "LAMB" is not in this dictionary
  EXPECT_EQ(host.errors, (Strings{"dict not contains:LAMB"}));
}

// Commands are split at every single blank, so the two blanks in "lamb  plum" produce an empty
// word between them, and that is reported with nothing after the colon. "zorg" stands twice in its
// command and gives two errors. The command itself keeps both blanks.
TEST_F(DictionaryTest, UnknownAndEmptyWordsAreReportedAtEveryOccurrence) {
  install(kLowerDictionary);
  std::vector<GrammarFileStruct> grammars{{"a", {"lamb  plum", "zorg lamb zorg"}}};
  std::string keyword = "missing";  // a keyword the dictionary lacks is not reported
  const auto map = reduce(grammars, keyword);
  ASSERT_TRUE(map);
  EXPECT_EQ(host.errors,
            (Strings{"dict not contains:", "dict not contains:zorg", "dict not contains:zorg"}));
  EXPECT_EQ(words(*map), (Strings{"lamb L AE M", "plum P L AH M"}));
  EXPECT_EQ(grammars[0].commands[0], "lamb  plum");
}

// "Bom" is brought to lower case first, so it and the later "bom" are the same word. The last pair
// replaces the dictionary's "B AA M" at the place the word already has, while the unknown "ghost"
// goes to the end.
TEST_F(DictionaryTest, MadeUpWordsAddOrReplaceEntriesAndTheLaterOneWins) {
  install(kLowerDictionary);
  probe.addPairG2P({"Bom", "B OW M"});
  probe.addPairG2P({"ghost", "G OW S T"});
  probe.addPairG2P({"bom", "B AO M"});
  std::vector<GrammarFileStruct> grammars{{"a", {"bom lamb"}}};
  std::string keyword;
  const auto map = reduce(grammars, keyword);
  ASSERT_TRUE(map);
  EXPECT_EQ(words(*map), (Strings{"bom B AO M", "lamb L AE M", "ghost G OW S T"}));
}

TEST_F(DictionaryTest, AnEmptyKeywordIsNeitherLookedUpNorAdded) {
  // An entry for the empty word exists here, so looking up the empty keyword would succeed and put
  // an extra entry in the map.
  install("\n" + std::string(kLowerDictionary));  // the first line is an empty word
  std::vector<GrammarFileStruct> grammars{{"a", {"lamb"}}};
  std::string keyword;
  const auto map = reduce(grammars, keyword);
  ASSERT_TRUE(map);
  EXPECT_EQ(words(*map), (Strings{"lamb L AE M"}));
  EXPECT_TRUE(keyword.empty());
}

// Nothing is installed, so even English has no dictionary text. The two kinds of failure differ in
// whether the host hears of it.
TEST_F(DictionaryTest, LanguagesWithoutADictionaryGiveNoMap) {
  std::vector<GrammarFileStruct> grammars{{"a", {"lamb"}}};
  std::string keyword;
  // Not in the table of languages: nothing is said.
  EXPECT_FALSE(reduce(grammars, keyword, ""));
  EXPECT_FALSE(reduce(grammars, keyword, "xx_XX"));
  EXPECT_TRUE(host.errors.empty());
  // In the table, but the resource is missing.
  EXPECT_FALSE(reduce(grammars, keyword, "de_DE"));
  EXPECT_FALSE(reduce(grammars, keyword, "en_US"));
  EXPECT_EQ(host.errors, (Strings{"getWordsPhones empty dict", "getWordsPhones empty dict"}));
}

// reduce() is not called, so no host has been set, and both kinds of text have to fall back to the
// engine's log.
TEST(DictionaryTexts, WithoutAHostGoToTheEngineLogAsWarnings) {
  engine::World world;
  engine::LogCapture capture(world.logger());
  DictionaryProbe probe(world);
  probe.logText("hello");
  probe.errorText("oops");
  EXPECT_TRUE(capture.contains("use setMessagesFromLogRecieverMethod method!"));
  EXPECT_TRUE(capture.contains("use setCrashMessagesRecieverMethod method!"));
}

// Reads the real dictionary from the build's streaming folder, so it fails when that file was not
// installed. "bomb" and "bom" share their phones but stay separate entries, because entries are
// told apart by word.
TEST(DictionaryTexts, TheInstalledEnglishDictionaryIsLowerCase) {
  engine::World world{test_support::testPlatform()};  // the build's streaming folder
  DictionaryProbe probe(world);
  RecordingHost host;
  std::vector<GrammarFileStruct> grammars{{"chakra", {"lamb", "home", "bomb"}}};
  std::string keyword = "bom";
  const auto map = probe.reduce(&host, "en_US", grammars, keyword);
  ASSERT_TRUE(map) << "EngDictionary is not installed in "
                   << world.application().streamingAssetsPath();
  EXPECT_TRUE(probe.graphemeIsLower());
  EXPECT_EQ(words(*map), (Strings{"lamb L AE M", "home HH OW M", "bomb B AA M", "bom B AA M"}));
  EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace voice::test
