// The chakra level in a real room, through the whole chain with the native library: a chant in
// steady noise still fills every chakra, and a damaged acoustic model ends initialisation with
// the failure texts instead of ending the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/lvl.h"
#include "scenes/chakra_reporter.h"
#include "scenes/chakra_scene.h"
#include "tests/support/test_platform.h"
#include "tests/voice/voice_test_support.h"
#include "voice/desktop_speech_recognizer.h"

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

// Steady pink noise (a sum of filtered white noise, flat within a dB over the voice band).
std::vector<double> pinkNoise(std::size_t count) {
  std::minstd_rand random(11);
  std::normal_distribution<double> white;
  double b[7] = {};
  std::vector<double> noise(count);
  for (double& n : noise) {
    const double w = white(random);
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    n = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    b[6] = w * 0.115926;
  }
  return noise;
}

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
  std::vector<double> noise = pinkNoise(speech.size());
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
