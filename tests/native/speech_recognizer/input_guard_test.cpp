// Hostile texts through the C interface: a runaway grammar is refused at once and leaves the
// search before it working, malformed grammars are refused and tagged ones taken without
// leaking, the scenes' own grammars load and recognise, and words, phones, keywords and search
// names are checked.
#include "native/speech_recognizer/input_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "portal_experience/lvl.h"
#include "tests/native/speech_recognizer/recognizer_fixture.h"
#include "voice/grammar_file_struct.h"
#include "voice/samples/controller.h"

// Present in the sanitizer build only: counts the leaks at this moment without ending the test.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace speech_recognizer_test {
namespace {

// 89 bytes; the decoder's builder would expand it into 2^18 copies of the phrase, and its search
// would then take minutes to set up.
constexpr const char* kRunaway =
    "#JSGF V1.0;\ngrammar commands;\npublic <command> = (rotate to the left)++++++++++++++++++;\n";

void addRotationWords(void* handle) {
  for (const Pronunciation& entry :
       {Pronunciation{"rotate", "R OW T EY T"}, Pronunciation{"to", "T UW"},
        Pronunciation{"the", "DH AH"}, Pronunciation{"left", "L EH F T"}}) {
    ASSERT_EQ(addWordIntoDictionary(handle, entry.word, entry.phones), 1) << entry.word;
  }
}

std::string stackedPlus(int count) { return jsgf("lamb" + std::string(count, '+')); }

// 2^doublings lambs one after the other, in as many rules.
std::string lambsInARow(int doublings) {
  std::string text = "#JSGF V1.0;\ngrammar test;\n<r0> = lamb;\n";
  for (int i = 1; i <= doublings; ++i) {
    const std::string before = "<r" + std::to_string(i - 1) + ">";
    text += "<r" + std::to_string(i) + "> = " + before + " " + before + ";\n";
  }
  return text + "public <top> = <r" + std::to_string(doublings) + ">;\n";
}

std::string repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

TEST_F(RecognizerTest, RunawayGrammarIsRefusedAndTheSearchBeforeItStays) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  ASSERT_NO_FATAL_FAILURE(addRotationWords(handle_));
  ASSERT_EQ(std::string(kRunaway).size(), 89u);
  EXPECT_EQ(addGrammarString(handle_, "runaway", kRunaway), 0);
  EXPECT_EQ(changeGrammar(handle_, "runaway"), 0);
  // The grammar before it is still the one listened with.
  ASSERT_EQ(startListeningMic(handle_), 1);
  EXPECT_EQ(hear({"lamb"}), (Results{"lamb"}));
}

TEST_F(RecognizerTest, GrammarsAreBoundedByTheirExpansion) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  ASSERT_NO_FATAL_FAILURE(addRotationWords(handle_));
  std::string doubling = "#JSGF V1.0;\ngrammar test;\n<r0> = lamb | plum;\n";
  for (int i = 1; i <= 14; ++i) {
    doubling += "<r" + std::to_string(i) + "> = <r" + std::to_string(i - 1) + "> | <r" +
                std::to_string(i - 1) + ">;\n";
  }
  doubling += "public <top> = <r14>;\n";
  std::string forty;
  for (int i = 0; i < 10; ++i) forty += "AA B K D ";
  ASSERT_EQ(addWordIntoDictionary(handle_, "longword", forty.c_str()), 1);
  std::string longWords = "#JSGF V1.0;\ngrammar test;\npublic <top> = longword";
  for (int i = 0; i < 2600; ++i) longWords += " | longword";
  longWords += ";\n";
  voice::GrammarFileStruct thousand{"thousand", {}};
  constexpr size_t kWords = std::size(kDictionary);
  for (size_t i = 0; i < 1000; ++i) {
    thousand.commands.push_back(std::string(kDictionary[i % kWords].word) + " " +
                                kDictionary[i / kWords % kWords].word + " " +
                                kDictionary[i / kWords / kWords % kWords].word);
  }
  struct Case {
    const char* what;
    std::string text;
    int32_t ok;
  };
  const Case cases[] = {
      {"a thousand commands of three words", thousand.toString(), 1},
      {"18 stacked + (89 bytes)", kRunaway, 0},
      {"4097 states", lambsInARow(12), 1},
      {"8193 states", lambsInARow(13), 0},
      {"2^40 states", stackedPlus(40), 0},
      // Two states, yet 2^15 transitions added one by one.
      {"doubling alternatives", doubling, 0},
      // Two states and 5202 transitions, but 40 phones on each of 2601 word transitions.
      {"long words", longWords, 0},
      // Empty transitions, which the builder closes over in cubic time.
      {"100 empty transitions", jsgf("(" + repeated("[lamb] ", 98) + ")*"), 1},
      {"101 empty transitions", jsgf(repeated("[lamb] ", 101)), 0},
      {"<NULL> repeated 2^10 times", jsgf("plum <NULL>++++++++++ lamb"), 0},
      {"64 nested groups", jsgf(std::string(63, '(') + "lamb" + std::string(63, ')')), 1},
      {"65 nested groups", jsgf(std::string(65, '(') + "lamb" + std::string(65, ')')), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addGrammarString(handle_, "bounded", c.text.c_str()), c.ok) << c.what;
  }
  EXPECT_EQ(changeGrammar(handle_, "main"), 1);
}

TEST_F(RecognizerTest, GrammarsLeaveNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  const bool leakChecker = __lsan_do_recoverable_leak_check != nullptr;
  if (leakChecker) {
    ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks before the test";
  }
  const std::string head = "#JSGF V1.0;\ngrammar test;\n";
  const std::vector<std::string> malformed = {
      head + "public <top> = lamb\n",
      head + "public <top> = lamb | plum\n<other> = rom;\n",
      "#JSGF V1.0\ngrammar test;\npublic <top> = lamb;\n",
      "#JSGF V1.0;\ngrammar test\npublic <top> = lamb;\n",
      head + "public <top> = <elsewhere.rule>;\n",
      head + "import <elsewhere.*>;\npublic <top> = lamb;\n",
      head + "public <top> = lamb <missing>;\n",
      head + "public <top> = lamb | <top> plum;\n",
      head + "public <top> = (lamb | plum;\n",
      head + "public <top> = lamb | | plum;\n",
      head + "public <top> = lamb zebra;\n",
      head + "public <top> = lamb {tag;\n",
      head + "public <top> = /0/ lamb | plum;\n",
      head + "public <top> = /2/ <NULL> | lamb;\n",  // the decoder would end the process
      head + "public <top> = lamb;\n/* unclosed",
      head + "public <top> = lamb;\npublic <top> = plum;\n",
      head + "public <top> = \"lamb\";\n",
      "#JSGF V1.0;\n",
      "#JSGF",
      "garbage",
  };
  for (const std::string& text : malformed) {
    EXPECT_EQ(addGrammarString(handle_, "main", text.c_str()), 0) << text;
  }
  // The decoder's parser would keep the tags of these.
  for (const std::string& text :
       {head + "public <top> = lamb {one} | plum {two} {three};\n",
        head + "<food> = lamb | plum {<tag>};\npublic <top> = <food>{x}[<NULL>];\n"}) {
    EXPECT_EQ(addGrammarString(handle_, "tagged", text.c_str()), 1) << text;
  }
  if (leakChecker) {
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  }
  EXPECT_EQ(changeGrammar(handle_, "main"), 1);
}

// Every pronunciation of `word` in the English dictionary the application installs.
std::vector<std::string> dictionaryPhones(const std::string& word) {
  static const std::multimap<std::string, std::string> entries = [] {
    std::multimap<std::string, std::string> read;
    std::ifstream file(ENGLISH_DICTIONARY);
    for (std::string line; std::getline(file, line);) {
      std::istringstream fields(line);
      std::string entry;
      fields >> entry;
      const size_t alternate = entry.find('(');
      if (alternate != std::string::npos) entry.resize(alternate);
      std::string phones;
      std::getline(fields, phones);
      read.emplace(entry, phones);
    }
    return read;
  }();
  std::vector<std::string> phones;
  const auto [first, last] = entries.equal_range(word);
  for (auto it = first; it != last; ++it) phones.push_back(it->second);
  // The application's letter-to-sound rules give the one syllable the dictionary lacks.
  if (phones.empty() && word == "bom") phones.push_back("B AA M");
  return phones;
}

TEST_F(RecognizerTest, TheScenesGrammarsLoadAndRecognise) {
  printLog(handle_, 0);
  setVadThreshold(handle_, 4.0);
  ASSERT_EQ(runRecognizerSetup(handle_, kModelDir), 1);
  voice::GrammarFileStruct chakra{"chakra", {}};
  for (const std::vector<std::string>& words : lvl::approvedWords()) {
    for (const std::string& word : words) {
      if (std::find(chakra.commands.begin(), chakra.commands.end(), word) ==
          chakra.commands.end()) {
        chakra.commands.push_back(word);
      }
    }
  }
  const voice::Controller controller;
  struct Scene {
    voice::GrammarFileStruct grammar;
    std::vector<std::string> spoken;  // phrases of the grammar, each heard as said
  };
  const Scene scenes[] = {
      {chakra, {"plum", "drum"}},
      {{"commands",
        {controller.CmdRotateUp, controller.CmdRotateDown, controller.CmdRotateToTheLeft,
         controller.CmdRotateToTheRight, controller.CmdStop}},
       {controller.CmdRotateUp, controller.CmdStop}},
  };
  for (const Scene& scene : scenes) {
    const voice::GrammarFileStruct& grammar = scene.grammar;
    ASSERT_EQ(grammar.problem(), "");
    for (const std::string& command : grammar.commands) {
      std::istringstream words(command);
      for (std::string word; words >> word;) {
        const std::vector<std::string> pronunciations = dictionaryPhones(word);
        ASSERT_FALSE(pronunciations.empty()) << word;
        for (const std::string& phones : pronunciations) {
          EXPECT_EQ(addWordIntoDictionary(handle_, word.c_str(), phones.c_str()), 1)
              << word << " [" << phones << "]";
        }
      }
    }
    EXPECT_EQ(addGrammarString(handle_, grammar.name.c_str(), grammar.toString().c_str()), 1)
        << grammar.toString();
  }
  ASSERT_EQ(startListeningMic(handle_), 1);
  for (const Scene& scene : scenes) {
    ASSERT_EQ(changeGrammar(handle_, scene.grammar.name.c_str()), 1) << scene.grammar.name;
    EXPECT_EQ(hear(scene.spoken), scene.spoken) << scene.grammar.name;
  }
}

TEST_F(RecognizerTest, WordsAndPhonesAreCheckedAgainstTheModel) {
  ASSERT_EQ(runRecognizerSetup(handle_, kModelDir), 1);
  struct Case {
    const char* word;
    const char* phones;
    int32_t ok;
  };
  const Case cases[] = {
      {"lamb", "L AE M", 1},
      {"plum", "P\tL AH M", 1},  // tabs separate phones too
      {"caf\xc3\xa9", "K AE F EY", 1},
      {"hush", "SIL", 1},  // silence is one of the model's phones
      {"plum", "p l ah m", 0},
      {"plum", "P L XX M", 0},
      {"plum", "P L\nAH M", 0},
      {"plum", "P L AH M\x01", 0},
      {"lamb\x01", "L AE M", 0},
      {"lamb\n", "L AE M", 0},
      {"lamb(2)", "L AA M", 1},  // another pronunciation, as the dictionaries write it
      {"plum(3)", "P L UW M", 1},
      {"rom(2)", "R AA M", 1},  // stands for "rom", added so
      {"lamb(1)", "L AE M", 0},
      {"lamb(02)", "L AE M", 0},
      {"lamb(x)", "L AE M", 0},
      {"(2)", "L AE M", 0},
      {"[NOISE]", "+NSN+", 0},  // as a filler
      {"<s>", "SIL", 0},
      {"__pause", "SIL", 0},  // the library's own
      {"a;b", "AH", 0},
      {"a|b", "AH", 0},
      {"", "AH", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addWordIntoDictionary(handle_, c.word, c.phones), c.ok)
        << "'" << c.word << "' [" << c.phones << "]";
  }
  // Only the words taken can be used.
  EXPECT_EQ(
      addGrammarString(handle_, "words", jsgf("lamb | plum | caf\xc3\xa9 | hush | rom").c_str()),
      1);
  EXPECT_EQ(addGrammarString(handle_, "fillers", jsgf("lamb | __pause").c_str()), 0);
}

TEST_F(RecognizerTest, KeywordsAndSearchNamesAreChecked) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  // None of these is taken: with no keyword set, the keyword search cannot be chosen.
  for (const char* keyword : {"<sil>", "[NOISE]", "__pause", "hello\ncomputer", "hello\x01",
                              "hello zebra", "lamb(2)", " ", ""}) {
    setKeyword(handle_, keyword);
    EXPECT_EQ(setSearchKeyword(handle_), 0) << keyword;
  }
  setKeyword(handle_, "hello\tcomputer");
  EXPECT_EQ(setSearchKeyword(handle_), 1);

  EXPECT_EQ(addGrammarString(handle_, "two\nlines", jsgf("lamb").c_str()), 0);
  EXPECT_EQ(addGrammarString(handle_, "bell\x07", jsgf("lamb").c_str()), 0);
  EXPECT_EQ(changeGrammar(handle_, "two\nlines"), 0);
  EXPECT_EQ(addGrammarString(handle_, "second", jsgf("plum").c_str()), 1);
  EXPECT_EQ(changeGrammar(handle_, "second"), 1);
}

}  // namespace
}  // namespace speech_recognizer_test
