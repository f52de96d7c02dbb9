// Speech the grammar lacks is refused by how poorly it fits, through the C interface with
// synthesized voices: ordinary words give nothing for either voice, while chakra words said
// faintly, or in steady noise, are still handed out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "native/speech_recognizer/speech_recognizer.h"
#include "tests/support/speech_audio.h"

namespace {

using speech_audio::AudioStream;
using speech_audio::SpeechSynth;
using Words = std::vector<std::string>;

constexpr int32_t kChunkBytes[] = {444, 320, 1000};

class PhraseVerifierTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    handle_ = makeSR();
    ASSERT_EQ(speech_audio::listenForChakraWords(handle_, SPEECH_MODEL_DIR), "");
  }
  void TearDown() override { disposeSR(handle_); }

  // The words at `level` of the synthesizer's, a second apart, after a lead-in.
  AudioStream said(const Words& words, double level = 1.0) {
    AudioStream stream;
    stream.addSilence(600);
    for (const std::string& word : words) {
      std::optional<std::vector<int16_t>> samples = synth_.speak(word);
      EXPECT_TRUE(samples) << "flite could not speak '" << word << "'";
      if (!samples) continue;
      for (int16_t& sample : *samples) sample = static_cast<int16_t>(std::lround(sample * level));
      stream.addWord(*samples);
      stream.addSilence(1000);
    }
    stream.addSilence(1000);
    return stream;
  }

  Words hear(const std::vector<uint8_t>& bytes) {
    return speech_audio::texts(speech_audio::feed(handle_, bytes, kChunkBytes));
  }

  void* handle_ = nullptr;
  SpeechSynth synth_{GetParam()};
};

TEST_P(PhraseVerifierTest, OrdinaryWordsGiveNoResult) {
  // Each of them came back as the nearest chakra word before phrases were checked.
  const Words ordinary = {"music", "paper", "basket", "table", "window", "garden", "pencil"};
  EXPECT_EQ(hear(said(ordinary).bytes()), Words{});
}

TEST_P(PhraseVerifierTest, FaintChakraWordsAreStillHeard) {
  const Words chakra = {"lamb", "long", "van", "plum"};
  EXPECT_EQ(hear(said(chakra, 0.1).bytes()), chakra);
}

TEST_P(PhraseVerifierTest, ChakraWordsInSteadyNoiseAreStillHeard) {
  // Pink noise 20 dB below the words' voiced stretches.
  const Words chakra = {"lamb", "drum", "van", "plum", "lamb", "drum"};
  const AudioStream stream = said(chakra);
  EXPECT_EQ(hear(speech_audio::withPinkNoise(stream.samples(), 20, 7)), chakra);
}

INSTANTIATE_TEST_SUITE_P(Voices, PhraseVerifierTest, ::testing::Values("slt", "rms"),
                         [](const ::testing::TestParamInfo<const char*>& voice) {
                           return std::string(voice.param);
                         });

}  // namespace
