// The model's means adapted to heavy noise, through the C interface with synthesized voices: in
// heavy pink noise the recognizer hears the chakra words better with them than a model folder
// without them, and a folder whose adaptation is missing or damaged is still set up safely.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/speech_recognizer/speech_recognizer.h"
#include "tests/support/speech_audio.h"

namespace {

using speech_audio::AudioStream;
using speech_audio::Pronunciation;
using speech_audio::SpeechSynth;
using Words = std::vector<std::string>;
using Handle = std::unique_ptr<void, void (*)(void*)>;

constexpr int32_t kChunkBytes[] = {444};
constexpr const char* kMeansFile = "noise_means";
constexpr const char* kIdentityFile = "identity_mllr";

// A copy of the installed model folder, without its noise adaptation.
std::filesystem::path plainModel(const std::filesystem::path& scratch) {
  const std::filesystem::path dir = scratch / "plain";
  std::filesystem::remove_all(dir);
  std::filesystem::copy(SPEECH_MODEL_DIR, dir);
  std::filesystem::remove(dir / kMeansFile);
  std::filesystem::remove(dir / kIdentityFile);
  return dir;
}

size_t heardRight(const char* modelDir, const std::vector<uint8_t>& bytes, const Words& words) {
  const Handle handle(makeSR(), disposeSR);
  EXPECT_EQ(speech_audio::listenForChakraWords(handle.get(), modelDir), "");
  Words spoken = words;
  spoken.insert(spoken.end(), words.begin(), words.end());
  return speech_audio::matchedInOrder(
      spoken, speech_audio::texts(speech_audio::feed(handle.get(), bytes, kChunkBytes)));
}

TEST(NoiseAdaptationTest, HeavyPinkNoiseIsHeardBetterWithTheAdaptedMeans) {
  // Pink noise 10 dB under the male voice's words, three realisations of it: the model's own
  // means heard 51 of these 102 words, the adapted ones 60.
  SpeechSynth synth("rms");
  Words words;
  for (const Pronunciation& entry : speech_audio::kChakraWords) words.emplace_back(entry.word);
  const std::filesystem::path plain = plainModel(synth.folder());
  size_t adapted = 0;
  size_t own = 0;
  for (const unsigned seed : {1u, 2u, 3u}) {
    const std::vector<uint8_t> bytes = speech_audio::wordsInPinkNoise(synth, words, 10, seed, 2);
    adapted += heardRight(SPEECH_MODEL_DIR, bytes, words);
    own += heardRight(plain.c_str(), bytes, words);
  }
  EXPECT_GE(adapted, own + 5);
  EXPECT_GE(adapted, 56u);
}

enum class Means { Missing, Kept, Truncated, Garbage };

struct DamageCase {
  const char* name;
  Means means;
  bool keepIdentity;
  bool setUp;  // else runRecognizerSetup gives 0
};

class DamagedAdaptationTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedAdaptationTest, IsIgnoredOrRefusesTheFolderWithoutEndingTheProcess) {
  const DamageCase& c = GetParam();
  SpeechSynth synth("rms");
  const std::filesystem::path dir = plainModel(synth.folder());
  const std::filesystem::path installed(SPEECH_MODEL_DIR);
  const auto size = static_cast<size_t>(std::filesystem::file_size(installed / kMeansFile));
  if (c.means == Means::Kept) std::filesystem::copy_file(installed / kMeansFile, dir / kMeansFile);
  if (c.means == Means::Truncated || c.means == Means::Garbage) {
    std::ofstream(dir / kMeansFile, std::ios::binary)
        << std::string(c.means == Means::Truncated ? size / 2 : size, '\x5a');
  }
  if (c.keepIdentity) std::filesystem::copy_file(installed / kIdentityFile, dir / kIdentityFile);
  const Handle handle(makeSR(), disposeSR);
  if (!c.setUp) {
    EXPECT_EQ(runRecognizerSetup(handle.get(), dir.c_str()), 0);
    return;
  }
  // Set up, and still hears a clean word.
  ASSERT_EQ(speech_audio::listenForChakraWords(handle.get(), dir.c_str()), "");
  AudioStream stream;
  stream.addSilence(600);
  std::optional<std::vector<int16_t>> samples = synth.speak("home");
  ASSERT_TRUE(samples);
  stream.addWord(*samples);
  stream.addSilence(1500);
  EXPECT_EQ(speech_audio::texts(speech_audio::feed(handle.get(), stream.bytes(), kChunkBytes)),
            Words{"home"});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DamagedAdaptationTest,
    ::testing::Values(DamageCase{"Intact", Means::Kept, true, true},
                      DamageCase{"None", Means::Missing, false, true},
                      DamageCase{"NoIdentity", Means::Kept, false, true},
                      DamageCase{"NoMeans", Means::Missing, true, true},
                      DamageCase{"TruncatedMeans", Means::Truncated, true, true},
                      // Of the right size, so the decoder reads it, and fails on it.
                      DamageCase{"GarbageMeans", Means::Garbage, true, false}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return param.param.name; });

}  // namespace
