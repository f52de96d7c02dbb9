// The cepstral mean handed to the decoder, through the C interface with synthesized voices: a
// voice the model hears better under its own initial mean than under the voice's (the female
// one) and a voice heard better under its own (the male one) both get the chakra words right
// through one long stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

constexpr int32_t kChunkBytes[] = {444};

class CepstralMeanTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    handle_ = makeSR();
    ASSERT_EQ(speech_audio::listenForChakraWords(handle_, SPEECH_MODEL_DIR), "");
  }
  void TearDown() override { disposeSR(handle_); }

  void* handle_ = nullptr;
};

TEST_P(CepstralMeanTest, EveryVoiceGetsTheChakraWordsRightThroughOneStream) {
  // With the voice's own mean alone the female voice got 24 of these 32 words right; with the
  // model's mean alone the male voice loses about one word in eight.
  SpeechSynth synth(GetParam());
  Words spoken;
  AudioStream stream;
  stream.addSilence(600);
  for (int round = 0; round < 2; ++round) {
    for (const Pronunciation& entry : speech_audio::kChakraWords) {
      const std::optional<std::vector<int16_t>> samples = synth.speak(entry.word);
      ASSERT_TRUE(samples) << "flite could not speak '" << entry.word << "'";
      stream.addWord(*samples);
      stream.addSilence(700);
      spoken.emplace_back(entry.word);
    }
  }
  stream.addSilence(1000);
  const Words heard = speech_audio::texts(speech_audio::feed(handle_, stream.bytes(), kChunkBytes));
  EXPECT_GE(speech_audio::matchedInOrder(spoken, heard), 28u) << ::testing::PrintToString(heard);
  EXPECT_LE(heard.size(), spoken.size());
}

INSTANTIATE_TEST_SUITE_P(Voices, CepstralMeanTest, ::testing::Values("slt", "rms"));

}  // namespace
