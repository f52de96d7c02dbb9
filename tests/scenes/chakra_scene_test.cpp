// Real speech through the whole chain: words spoken by a synthesizer into a WAV file, played by
// the file microphone into the chakra scene, recognized by the native library (directly on the
// desktop, through the Java bridge's recognizer class on Android) and delivered to the level.
#include "scenes/chakra_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "android/permissions.h"
#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "engine/render/text.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/lvl.h"
#include "scenes/chakra_reporter.h"
#include "scenes/run_report.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"
#include "tests/support/speech_audio.h"
#include "tests/support/test_platform.h"
#include "tests/voice/voice_test_support.h"
#include "voice/desktop_speech_recognizer.h"

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

class ChakraSpeechTest : public ::testing::Test {
 protected:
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
    test_support::stepUntil(
        world, [&] { return untilComplete && reporter->complete(); },
        static_cast<int>(seconds * 72));
  }

  TempFolder folder;
  Synth synth;
  test_support::QuietWorld world{test_support::testPlatform()};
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
  const int matched = static_cast<int>(speech_audio::matchedInOrder(folded(spoken), folded(heard)));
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
  EXPECT_TRUE(world.service<scenes::RunReport>().runEnded());  // the level's end is the run's
  EXPECT_EQ(reporter->chakrasFilled(), 7);
  EXPECT_EQ(level->current, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_GE(level->stack[static_cast<std::size_t>(i)]->alpha, 0.99f) << "chakra " << i + 1;
  }
  std::printf("level complete at %.1f s after %zu words heard, %zu taken\n",
              world.time().timeAsDouble(), reporter->words().size(),
              reporter->acceptedWords().size());
}

TEST_F(ChakraSpeechTest, AChantFromAFileLastsAsLongAsTheFileAndTheLastWord) {
  const Strings spoken = {"lamb", "van"};
  std::optional<Chant> chant = makeChant(synth, spoken, 1.0, 1.0);
  ASSERT_TRUE(chant);
  load(*chant);
  const auto& run = world.service<scenes::RunReport>();
  const double length = static_cast<double>(chant->samples.size()) / kRate;
  EXPECT_GT(run.naturalSeconds, length + 3);
  auto& mic = world.service<engine::Microphone>();
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return mic.isRecording(""); }, 5 * 72));
  const double recording = world.time().timeAsDouble();
  ASSERT_TRUE(test_support::stepUntil(
      world, [&] { return run.runEnded(); }, static_cast<int>((length + 10) * 72)));
  // The file runs out, then the recognizer has three seconds for its last word.
  EXPECT_NEAR(world.time().timeAsDouble(), recording + length + 3, 2.5 / 72);
  EXPECT_EQ(reporter->words(), spoken);
  EXPECT_FALSE(reporter->complete());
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

// The chakra level in a real room, through the whole chain with the native library: a chant in
// steady noise still fills every chakra, and a damaged acoustic model ends initialisation with
// the failure texts instead of ending the process.
namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

double rms(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v * v;
  return std::sqrt(sum / static_cast<double>(values.size()));
}

class ChakraHearingTest : public ::testing::Test {
 protected:
  ChakraHearingTest() { world.logger().removeStandardErrorSink(); }

  TempFolder folder;
  engine::World world{test_support::testPlatform()};
};

TEST_F(ChakraHearingTest, AChantInSteadyNoiseCompletesTheLevel) {
  Synth synth({"rms", 1.0, 0.5});
  // Two fillings of two seconds fill a chakra, so the chant stays short; one word per chakra
  // is spare.
  constexpr int kWordsPerChakra = 3;
  constexpr double kPeriod = 2.6;
  // "home" is taken from the fifth chakra on; in noise "hum" goes as "plum".
  const Strings syllables = {"lamb", "van", "rom", "yam", "home", "home", "home"};
  std::vector<double> speech(static_cast<std::size_t>(5.5 * kRate), 0.0);
  double speechPower = 0;
  std::size_t speechSamples = 0;
  for (const std::string& word : syllables) {
    const std::vector<std::int16_t>* spoken = synth.speak(word);
    ASSERT_NE(spoken, nullptr) << "flite could not speak '" << word << "'";
    for (int i = 0; i < kWordsPerChakra; ++i) {
      const std::size_t start = speech.size();
      speech.resize(start + static_cast<std::size_t>(kPeriod * kRate), 0.0);
      for (std::size_t s = 0; s < spoken->size() && start + s < speech.size(); ++s) {
        speech[start + s] = (*spoken)[s];
        speechPower += static_cast<double>((*spoken)[s]) * (*spoken)[s];
      }
      speechSamples += spoken->size();
    }
  }
  speech.resize(speech.size() + 3 * kRate, 0.0);
  // A fan 20 dB below the words.
  std::vector<double> noise = speech_audio::pinkNoise(speech.size(), 11);
  const double gain = std::sqrt(speechPower / static_cast<double>(speechSamples)) / rms(noise) / 10;
  std::vector<std::int16_t> mixed(speech.size());
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    mixed[i] = static_cast<std::int16_t>(
        std::clamp(std::lround(speech[i] + gain * noise[i]), -32767L, 32767L));
  }
  writeWav(folder / "chant.wav", mixed);

  world.scenes().addScene("chakra", scenes::buildChakraScene);
  world.loadSceneNow(0);
  ASSERT_TRUE(
      world.service<engine::Microphone>().useFileMicrophone((folder / "chant.wav").string()));
  lvl* level = world.find("Chakra Level")->getComponent<lvl>();
  auto* reporter = world.find("Chakra Level")->getComponent<scenes::ChakraReporter>();
  level->steps = 2;
  level->maxPumpIt = 2;
  const auto frames = static_cast<long>(static_cast<double>(mixed.size()) / kRate * 72);
  for (long i = 0; i < frames && !reporter->complete(); ++i) world.step(kFrame);

  std::string heard;
  for (const std::string& w : reporter->words()) heard += w + " ";
  EXPECT_TRUE(reporter->complete()) << "heard: " << heard;
  EXPECT_EQ(level->current, 7) << "heard: " << heard;
}

// A copy of the installed model with one file overwritten by random bytes, in a streaming
// folder of its own.
class DamagedModelTest : public ChakraHearingTest {
 protected:
  void SetUp() override {
    const std::string installed =
        world.application().streamingAssetsPath() + "/Parlomir/acousticModels/en_US";
    world.application().setStreamingAssetsPath(folder.path().string());
    model = folder.path().string() + "/Parlomir/acousticModels/en_US/";
    std::filesystem::create_directories(folder / "Parlomir/acousticModels");
    std::filesystem::copy(installed, model);
    const auto size = std::filesystem::file_size(model + "means");
    std::ofstream out(model + "means", std::ios::binary | std::ios::trunc);
    std::minstd_rand bytes(5);
    for (std::uintmax_t i = 0; i < size; ++i) out.put(static_cast<char>(bytes() & 0xff));
  }

  std::string model;
  RecordingHost host;
  std::vector<GrammarFileStruct> grammars{{"chakra", {"lamb", "home"}}};
};

TEST_F(DamagedModelTest, InitialisationFailsWithTheTextsAndTheProcessGoesOn) {
  DesktopSpeechRecognizer recognizer(world, false);
  recognizer.initialization(&host, "en_US", grammars, "", "0");
  EXPECT_EQ(host.errors, Strings{"crash on init  " + model});
  EXPECT_EQ(host.initResults, Strings{"false"});
  EXPECT_TRUE(host.results.empty());
}

}  // namespace
}  // namespace voice::test
