// Real speech through the whole chain: words spoken by a synthesizer into a WAV file, played by
// the file microphone into the chakra scene, recognized by the native library (directly on the
// desktop, through the Java bridge's recognizer class on Android) and delivered to the level.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "android/permissions.h"
#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "engine/render/text.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/lvl.h"
#include "scenes/chakra_reporter.h"
#include "scenes/chakra_scene.h"
#include "tests/support/test_platform.h"
#include "tests/voice/voice_test_support.h"

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

class ChakraSpeechTest : public ::testing::Test {
 protected:
  ChakraSpeechTest() { world.logger().removeStandardErrorSink(); }

  // Builds the scene with the chant playing into the microphone.
  void load(const Chant& chant) {
    writeWav(folder / "chant.wav", chant.samples);
    world.scenes().addScene("chakra", scenes::buildChakraScene);
    world.loadSceneNow(0);
    ASSERT_TRUE(
        world.service<engine::Microphone>().useFileMicrophone((folder / "chant.wav").string()));
    reporter = world.find("Chakra Level")->getComponent<scenes::ChakraReporter>();
    level = world.find("Chakra Level")->getComponent<lvl>();
  }
  // As fast as the machine goes, at 72 simulated frames per second.
  void run(double seconds, bool untilComplete = false) {
    const auto frames = static_cast<long>(seconds * 72);
    for (long i = 0; i < frames && !(untilComplete && reporter->complete()); ++i)
      world.step(kFrame);
  }

  TempFolder folder;
  Synth synth;
  engine::World world{test_support::testPlatform()};
  scenes::ChakraReporter* reporter = nullptr;
  lvl* level = nullptr;
};

// Every word the level accepts, in its order, each once.
Strings acceptedWords() {
  Strings words;
  for (const Strings& list : lvl::approvedWords()) {
    for (const std::string& w : list) {
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
  }
  return words;
}

TEST_F(ChakraSpeechTest, NineInTenOfTheAcceptedWordsAreDeliveredAsSpoken) {
  Strings spoken;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& w : acceptedWords()) spoken.push_back(w);
  }
  const std::optional<Chant> chant = makeChant(synth, spoken, 1.0, 1.0);
  ASSERT_TRUE(chant) << "flite could not speak the words";
  load(*chant);
  run(chant->wordEnds.back() + 3.0);
  const Strings& heard = reporter->words();
  // The grammar holds "bom" for "bomb", which sounds the same and is accepted wherever it is.
  auto folded = [](Strings words) {
    for (std::string& w : words) w = w == "bomb" ? "bom" : w;
    return words;
  };
  const int matched = matchedInOrder(folded(spoken), folded(heard));
  const double share = static_cast<double>(matched) / static_cast<double>(spoken.size());
  std::printf("recognized %d of %zu accepted words as spoken (%.1f %%), %zu words delivered\n",
              matched, spoken.size(), 100 * share, heard.size());
  RecordProperty("recognized_percent", std::to_string(100 * share));
  std::string heardText;
  for (const std::string& w : heard) heardText += w + " ";
  EXPECT_GE(share, 0.9) << "heard: " << heardText;
  EXPECT_LE(heard.size(), spoken.size() + 2);  // hardly anything made up out of silence
}

// Per chakra its syllable's word, once per filling with a spare, each after the last filling.
Strings levelChant() {
  const Strings syllables = {"lamb", "van", "rom", "yam", "hum", "home", "home"};
  Strings words;
  for (const std::string& w : syllables) words.insert(words.end(), 8, w);
  return words;
}

TEST_F(ChakraSpeechTest, ChantingTheSevenSyllablesCompletesTheLevel) {
  // A word every 5.6 s, whatever its length: a filling lasts five.
  constexpr double kPeriod = 5.6;
  std::optional<Chant> chant = makeChant(synth, {}, 4.5, 0);
  ASSERT_TRUE(chant);
  for (const std::string& w : levelChant()) {
    const std::vector<std::int16_t>* spoken = synth.speak(w);
    ASSERT_NE(spoken, nullptr) << "flite could not speak '" << w << "'";
    chant->samples.insert(chant->samples.end(), spoken->begin(), spoken->end());
    chant->wordEnds.push_back(static_cast<double>(chant->samples.size()) / kRate);
    const std::size_t gap = static_cast<std::size_t>(kPeriod * kRate) - spoken->size();
    for (std::size_t i = 0; i < gap; ++i)
      chant->samples.push_back(static_cast<std::int16_t>(static_cast<int>(i % 7) - 3));
  }
  // MINDFUL_CHANT_WAV=path keeps the chant, for `mindful chakra --mic path`.
  if (const char* keep = std::getenv("MINDFUL_CHANT_WAV")) writeWav(keep, chant->samples);
  load(*chant);
  run(chant->wordEnds.back() + 8.0, true);
  EXPECT_TRUE(reporter->complete());
  EXPECT_EQ(reporter->chakrasFilled(), 7);
  EXPECT_EQ(level->current, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_GE(level->stack[static_cast<std::size_t>(i)]->alpha, 0.99f) << "chakra " << i + 1;
  }
  std::printf("level complete at %.1f s after %zu words heard, %zu taken\n",
              world.time().timeAsDouble(), reporter->words().size(),
              reporter->acceptedWords().size());
}

TEST_F(ChakraSpeechTest, OnAndroidTheJavaRecognizerDeliversTheWords) {
  world.application().setPlatform(engine::RuntimePlatform::Android);
  const Strings spoken = {"lamb", "plum", "lamb"};
  std::optional<Chant> chant = makeChant(synth, spoken, 4.5, 4.6);
  ASSERT_TRUE(chant);
  load(*chant);
  run(chant->wordEnds.back() + 2.0);
  EXPECT_EQ(world.service<android::Permissions>().requests().size(), 2u);
  EXPECT_EQ(reporter->words(), spoken);
  EXPECT_EQ(reporter->acceptedWords(), spoken);
  // Two fillings done, the third still running.
  EXPECT_GT(level->currentLVL, 2.0f / 7);
  EXPECT_LT(level->currentLVL, 3.0f / 7);
}

}  // namespace
}  // namespace voice::test
