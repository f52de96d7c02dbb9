// The recognizer, through the C interface: model set-up, words, grammars, the keyword search and
// what it hears in synthesized speech.
#include "native/speech_recognizer/recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/native/speech_recognizer/recognizer_fixture.h"

namespace speech_recognizer_test {
namespace {

// Drives a recognizer handle through its C calls and checks both their return values, 1 for
// accepted and 0 for refused, and the words heard in synthesized speech. The order of calls
// matters: the model is loaded first, then words are added, then grammars or a keyword that use
// those words, and only then does listening start and audio go in. The handle keeps its state
// between calls, so later steps of a test build on earlier ones. Most tests get their handle from
// the fixture, while the noise test at the end makes one per voice.
TEST_F(RecognizerTest, NothingWorksBeforeTheModelIsLoaded) {
  EXPECT_EQ(addWordIntoDictionary(handle_, "lamb", "L AE M"), 0);
  EXPECT_EQ(addGrammarString(handle_, "main", kCommandGrammar), 0);
  // Nothing is returned here, so the refusal shows only in the setSearchKeyword call that follows.
  setKeyword(handle_, "lamb");
  EXPECT_EQ(setSearchKeyword(handle_), 0);
  EXPECT_EQ(startListeningMic(handle_), 0);
  const uint8_t pcm[2] = {0, 0};
  EXPECT_EQ(readMicBuffer(handle_, pcm, 2), 0);
}

TEST_F(RecognizerTest, SetupRefusesFoldersWithoutACompleteModel) {
  const std::filesystem::path scratch = synth_.folder();
  const std::filesystem::path empty = scratch / "empty";
  std::filesystem::create_directories(empty);
  // Without the senone dump the decoder would end the process instead of failing.
  const std::filesystem::path partial = scratch / "partial";
  std::filesystem::copy(kModelDir, partial);
  std::filesystem::remove(partial / "sendump");

  // One handle goes through all four refusals, the last an empty path, and must then still load
  // the good model: a failed set-up may not spoil a later one.
  for (const std::filesystem::path& folder :
       {scratch / "missing", empty, partial, std::filesystem::path()}) {
    EXPECT_EQ(runRecognizerSetup(handle_, folder.c_str()), 0) << folder;
  }
  EXPECT_EQ(runRecognizerSetup(handle_, kModelDir), 1);
}

TEST_F(RecognizerTest, WordsAreCheckedBeforeTheyReachTheDictionary) {
  // The model alone is loaded, not the fixture's setUpModel, which would already have added the
  // words of kDictionary.
  ASSERT_EQ(runRecognizerSetup(handle_, kModelDir), 1);
  struct Case {
    const char* word;
    const char* phones;
    int32_t ok;
  };
  // In order: later cases see the words added by earlier ones.
  const Case cases[] = {
      {"lamb", "L AE M", 1},    {"lamb", " L  AE M ", 1},  // the same pronunciation again
      {"lamb", "L AA M", 1},                               // an alternate pronunciation
      {"plum", "P L XX M", 0},                             // not a phone of the model
      {"plum", "", 0},          {"plum", "   ", 0},
      {"", "L AE M", 0},        {"two words", "L AE M", 0},
      {" plum", "P L AH M", 0},
  };
  // Extra spaces are accepted between phones but not in the word itself: " L  AE M " passes, while
  // "two words" and " plum" are refused.
  for (const Case& entry : cases) {
    EXPECT_EQ(addWordIntoDictionary(handle_, entry.word, entry.phones), entry.ok)
        << "'" << entry.word << "' [" << entry.phones << "]";
  }
}

TEST_F(RecognizerTest, GrammarsAreRefusedWhenBroken) {
  // A failed ASSERT inside a helper returns only from that helper; this wrapper ends the test too,
  // rather than going on with a half set-up handle.
  ASSERT_NO_FATAL_FAILURE(setUpModel());
  struct Case {
    const char* name;
    std::string text;
    int32_t ok;
  };
  // Each refused text breaks one thing, such as a stray control character after a complete
  // grammar, or a rule that is not public. The last two rows hold the opposite: names in angle
  // brackets inside comments and tags are not rule references, so they need no definition.
  const Case cases[] = {
      {"main", kCommandGrammar, 1},
      {"syntax", "#JSGF V1.0;\ngrammar test;\npublic <top> = lamb | ;\n", 0},
      {"garbage", "this is not a grammar", 0},
      {"control", "#JSGF V1.0;\ngrammar test;\npublic <top> = lamb;\n\x01", 0},
      {"private", "#JSGF V1.0;\ngrammar test;\n<top> = lamb;\n", 0},
      {"unknown_word", jsgf("lamb | zebra"), 0},
      {"undefined_rule", jsgf("lamb | <missing>"), 0},
      {"missing_import",
       "#JSGF V1.0;\ngrammar test;\nimport <elsewhere.*>;\npublic <top> = lamb;\n", 0},
      {"", jsgf("lamb"), 0},
      {"_keyword", jsgf("lamb"), 0},  // reserved for the keyword search
      {"empty", "", 0},
      {"second", jsgf("plum | home"), 1},
      {"comments_and_tags",
       "#JSGF V1.0;\ngrammar test;\n// <not_a_rule>\n<food> = lamb | plum {<tag>};\n"
       "public <top> = <food> [<NULL>];\n",
       1},
      {"nested",
       "#JSGF V1.0;\ngrammar test;\n/* <not_a_rule> */\n<food> = lamb | plum;\n"
       "public <top> = <food> | home <food>;\n",
       1},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(addGrammarString(handle_, entry.name, entry.text.c_str()), entry.ok)
        << "'" << entry.name << "'";
  }
  // Refused grammars in between must not have removed the accepted ones, and both can still be
  // chosen.
  EXPECT_EQ(changeGrammar(handle_, "second"), 1);
  EXPECT_EQ(changeGrammar(handle_, "main"), 1);
  // The first two were refused above and "nope" was never given, so none of them may have left a
  // search behind under its name.
  for (const char* refused : {"syntax", "unknown_word", "nope", "_keyword", ""}) {
    EXPECT_EQ(changeGrammar(handle_, refused), 0) << refused;
  }
}

TEST_F(RecognizerTest, KeywordSearchNeedsAKeywordOfKnownWords) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  // The commands' grammar is already active, but that does not stand in for a keyword.
  EXPECT_EQ(setSearchKeyword(handle_), 0);
  setKeyword(handle_, "hello zebra");
  EXPECT_EQ(setSearchKeyword(handle_), 0);
  // A keyword of spaces alone holds no word to search for, so it counts as none.
  setKeyword(handle_, "   ");
  EXPECT_EQ(setSearchKeyword(handle_), 0);
  setKeyword(handle_, kKeyword);
  EXPECT_EQ(setSearchKeyword(handle_), 1);
}

TEST_F(RecognizerTest, ListeningNeedsASearchAndSaneBuffers) {
  ASSERT_NO_FATAL_FAILURE(setUpModel());
  // The dictionary is filled by now, which is not enough: there must be a search to run.
  EXPECT_EQ(startListeningMic(handle_), 0);  // no grammar, no keyword
  ASSERT_EQ(addGrammarString(handle_, "main", kCommandGrammar), 1);
  const uint8_t pcm[2] = {0, 0};
  EXPECT_EQ(readMicBuffer(handle_, pcm, 2), 0);  // not listening yet
  ASSERT_EQ(startListeningMic(handle_), 1);
  EXPECT_EQ(readMicBuffer(handle_, pcm, -2), 0);
  EXPECT_EQ(readMicBuffer(handle_, nullptr, 2), 0);
  // An empty buffer is valid input, unlike a negative length or a null pointer.
  EXPECT_EQ(readMicBuffer(handle_, pcm, 0), 1);
  // One byte is half of a 16-bit sample. It is accepted because callers may split the audio
  // anywhere, as kChunkBytes does with its odd sizes.
  EXPECT_EQ(readMicBuffer(handle_, pcm, 1), 1);
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class CommandWordTest : public RecognizerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CommandWordTest, IsRecognisedOnceAfterItsUtteranceEnds) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  ASSERT_EQ(startListeningMic(handle_), 1);
  EXPECT_EQ(hear({GetParam()}), Results{GetParam()});
  // The word was already handed out while the audio was fed, so a second result here would mean
  // that one utterance was reported twice.
  EXPECT_EQ(getRecognitionResult(handle_), nullptr);
}

// The words the synthetic voice says distinctly to a fresh decoder: "run" comes out as "van",
// "rom"/"yum" as "run"/"yam", and "bom"/"bomb" are homophones; the benchmark reports accuracy
// over all of them.
INSTANTIATE_TEST_SUITE_P(SyntheticVoice, CommandWordTest,
                         ::testing::Values("lamb", "plum", "long", "van", "drum", "yam", "hum",
                                           "home", "on"),
                         [](const ::testing::TestParamInfo<const char*>& word) {
                           // The name may hold only letters, digits and underscores and must be
                           // unique in the suite, which these words satisfy.
                           return std::string(word.param);
                         });

TEST_F(RecognizerTest, PendingResultsQueueInOrder) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  ASSERT_EQ(startListeningMic(handle_), 1);
  // The false turns off polling, so the results have to wait in the recognizer; none may be lost
  // or overwritten by the next word.
  EXPECT_EQ(hear({"lamb", "drum", "home"}, false), (Results{"lamb", "drum", "home"}));
}

TEST_F(RecognizerTest, NoiseAloneGivesNoResult) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  ASSERT_EQ(startListeningMic(handle_), 1);
  AudioStream stream;
  stream.addSilence(3000);
  EXPECT_TRUE(speech_audio::feed(handle_, stream.bytes(), kChunkBytes).empty());
}

TEST_F(RecognizerTest, SwitchingSearchDropsTheRunningUtterance) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  ASSERT_EQ(addGrammarString(handle_, "second", jsgf("plum | home").c_str()), 1);
  ASSERT_EQ(startListeningMic(handle_), 1);

  // The audio stops right at the end of the word, with no pause after it, so the utterance is
  // still open and has given no result when the grammar changes.
  AudioStream unfinished;
  unfinished.addSilence(600);
  unfinished.addWord(*synth_.speak("lamb"));
  EXPECT_TRUE(speech_audio::feed(handle_, unfinished.bytes(), kChunkBytes).empty());
  ASSERT_EQ(changeGrammar(handle_, "second"), 1);
  AudioStream rest;
  // This second of silence would have ended the utterance and handed out "lamb" had it survived
  // the switch.
  rest.addSilence(1000);
  EXPECT_TRUE(speech_audio::feed(handle_, rest.bytes(), kChunkBytes).empty());

  // The new search must also work normally after the drop.
  EXPECT_EQ(hear({"home"}), Results{"home"});
}

TEST_F(RecognizerTest, ReplacingTheActiveGrammarTakesEffect) {
  ASSERT_NO_FATAL_FAILURE(setUpModel());
  ASSERT_EQ(addGrammarString(handle_, "main", jsgf("lamb | plum").c_str()), 1);
  ASSERT_EQ(startListeningMic(handle_), 1);
  EXPECT_EQ(hear({"lamb"}), Results{"lamb"});
  // The same name is used again while listening, with no changeGrammar or new start. "home" is
  // missing from the first text, so hearing it proves that the new one is in use.
  ASSERT_EQ(addGrammarString(handle_, "main", jsgf("drum | home").c_str()), 1);
  EXPECT_EQ(hear({"home"}), Results{"home"});
}

struct BaseGrammarCase {
  const char* baseGrammar;
  // It must belong to just one of the two grammars, or hearing it would not tell which is active.
  const char* spoken;  // a word of the search expected to be active
};

// GoogleTest finds this overload by the type's namespace and uses it in failure messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const BaseGrammarCase& entry, std::ostream* out) {
  *out << "base '" << entry.baseGrammar << "', saying '" << entry.spoken << "'";
}

class BaseGrammarTest : public RecognizerTest,
                        public ::testing::WithParamInterface<BaseGrammarCase> {};

TEST_P(BaseGrammarTest, ChoosesTheSearchActiveAfterSetup) {
  // The base grammar is named before any grammar exists, so the choice is made as they are added.
  ASSERT_NO_FATAL_FAILURE(setUpModel(kListeningThreshold, GetParam().baseGrammar));
  ASSERT_EQ(addGrammarString(handle_, "first", jsgf("lamb | plum").c_str()), 1);
  ASSERT_EQ(addGrammarString(handle_, "second", jsgf("drum | home").c_str()), 1);
  ASSERT_EQ(startListeningMic(handle_), 1);
  EXPECT_EQ(hear({GetParam().spoken}), Results{GetParam().spoken});
}

// With "second" the later grammar takes over from the first; with "first" the later one must not.
// With "absent" no name matches and the grammar added first stays active, so "lamb" is heard.
INSTANTIATE_TEST_SUITE_P(Grammars, BaseGrammarTest,
                         ::testing::Values(BaseGrammarCase{"second", "home"},
                                           BaseGrammarCase{"first", "plum"},
                                           BaseGrammarCase{"absent", "lamb"}),
                         [](const ::testing::TestParamInfo<BaseGrammarCase>& entry) {
                           return std::string(entry.param.baseGrammar);
                         });

TEST_F(RecognizerTest, KeywordIsSpottedThenGrammarsTakeOver) {
  ASSERT_NO_FATAL_FAILURE(setUpCommands());
  setKeyword(handle_, kKeyword);  // the keyword search becomes the active one
  ASSERT_EQ(startListeningMic(handle_), 1);

  EXPECT_EQ(hear({kKeyword}), Results{kKeyword});
  // While the keyword search is active the grammar is not consulted, so a command word gives
  // nothing.
  EXPECT_EQ(hear({"lamb"}), Results{});

  ASSERT_EQ(changeGrammar(handle_, "main"), 1);
  EXPECT_EQ(hear({"lamb"}), Results{"lamb"});

  // The keyword set earlier is still remembered after the grammar was in use, so it is not given
  // again.
  ASSERT_EQ(setSearchKeyword(handle_), 1);
  EXPECT_EQ(hear({kKeyword}), Results{kKeyword});
}

struct ThresholdCase {
  // A higher value is stricter: the keyword is spotted at 1e-20 and missed at 1e30.
  double atSetup;
  double afterKeyword;  // 0: not changed
  bool spotted;
};

void PrintTo(const ThresholdCase& entry, std::ostream* out) {
  *out << "threshold " << entry.atSetup << " then " << entry.afterKeyword;
}

std::string thresholdCaseName(const ::testing::TestParamInfo<ThresholdCase>& entry) {
  // Names go by position, so they must keep the order and number of the ThresholdCase values
  // below; a case added there needs a name here, or the index runs past the end.
  const char* names[] = {"LowAtSetup", "HighAtSetup", "RaisedLater", "LoweredLater"};
  return names[entry.index];
}

class KeywordThresholdTest : public RecognizerTest,
                             public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(KeywordThresholdTest, DecidesWhetherTheKeywordIsSpotted) {
  ASSERT_NO_FATAL_FAILURE(setUpModel(GetParam().atSetup));
  ASSERT_EQ(addGrammarString(handle_, "main", kCommandGrammar), 1);
  setKeyword(handle_, kKeyword);
  // The keyword search exists by now, so this checks that a new threshold reaches it too, not only
  // one set before the model was loaded.
  if (GetParam().afterKeyword != 0) setThreshold(handle_, GetParam().afterKeyword);
  ASSERT_EQ(startListeningMic(handle_), 1);
  EXPECT_EQ(hear({kKeyword}), GetParam().spotted ? Results{kKeyword} : Results{});
}

// The last value set wins: 1e-20 raised to 1e30 misses the keyword, and 1e30 lowered to 1e-20
// spots it.
INSTANTIATE_TEST_SUITE_P(Thresholds, KeywordThresholdTest,
                         ::testing::Values(ThresholdCase{1e-20, 0, true},
                                           ThresholdCase{1e30, 0, false},
                                           ThresholdCase{1e-20, 1e30, false},
                                           ThresholdCase{1e30, 1e-20, true}),
                         thresholdCaseName);

TEST(NoisyChakraWordTest, MostWordsAreHeardInHeavyNoise) {
  // Pink noise 15 dB under the words, four realisations of it one after another per voice, heard
  // by one recognizer set up as the chakra level's. With the decoder's usual 4 Gaussians per
  // codebook 83 of the 128 words came through; scoring 6 hears 91.
  Results words;
  for (const Pronunciation& entry : speech_audio::kChakraWords) words.emplace_back(entry.word);
  constexpr int32_t chunks[] = {444};
  size_t right = 0;
  for (const char* voice : {"slt", "rms"}) {
    SpeechSynth synth(voice);
    // The deleter disposes of the handle even when the ASSERT below leaves the test early.
    const std::unique_ptr<void, void (*)(void*)> handle(makeSR(), disposeSR);
    ASSERT_EQ(speech_audio::listenForChakraWords(handle.get(), kModelDir), "");
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
      // The same handle hears all four noise seeds in turn, so each run also depends on the
      // recognizer coping with what came before.
      const Results heard = speech_audio::texts(speech_audio::feed(
          handle.get(), speech_audio::wordsInPinkNoise(synth, words, 15, seed), chunks));
      right += speech_audio::matchedInOrder(words, heard);
    }
  }
  // The bound lies between the two counts given above, 83 and 91: it fails if the gain is lost,
  // yet leaves room for three words fewer.
  EXPECT_GE(right, 88u);
}

}  // namespace
}  // namespace speech_recognizer_test
