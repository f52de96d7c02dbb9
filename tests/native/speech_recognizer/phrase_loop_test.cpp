// The recognizer's grammars as a loop of phrases, through the C interface with synthesized
// speech: a word the grammar lacks gives nothing, and a chant with short gaps is heard word by
// word, each soon after it ends, without waiting for a pause.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "native/speech_recognizer/speech_recognizer.h"
#include "tests/support/speech_audio.h"

namespace {

using speech_audio::AudioStream;
using speech_audio::SpeechSynth;

// One frame of a 72 Hz loop at 16 kHz.
constexpr int32_t kFrameBytes[] = {444};

class PhraseLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = makeSR();
    ASSERT_EQ(speech_audio::listenForChakraWords(handle_, SPEECH_MODEL_DIR), "");
  }
  void TearDown() override { disposeSR(handle_); }

  // The words with `gapMs` of faint noise between them, after a lead-in.
  AudioStream said(const std::vector<std::string>& words, int gapMs) {
    AudioStream stream;
    stream.addSilence(600);
    for (const std::string& word : words) {
      const std::optional<std::vector<int16_t>> samples = synth_.speak(word);
      EXPECT_TRUE(samples) << "flite could not speak '" << word << "'";
      if (samples) stream.addWord(trimmed(*samples));
      stream.addSilence(gapMs);
    }
    stream.addSilence(1000);
    return stream;
  }

  // Without the synthesizer's own leading and trailing silence, so a gap is the whole pause.
  static std::vector<int16_t> trimmed(const std::vector<int16_t>& samples) {
    int peak = 1;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    auto voiced = [&](int16_t s) { return std::abs(static_cast<int>(s)) * 100 > peak; };
    const auto first = std::find_if(samples.begin(), samples.end(), voiced);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), voiced).base();
    const auto margin = static_cast<std::ptrdiff_t>(speech_audio::kSampleRate / 50);
    return {first - std::min(margin, first - samples.begin()),
            last + std::min(margin, samples.end() - last)};
  }

  std::vector<speech_audio::Heard> hear(const AudioStream& stream) {
    return speech_audio::feed(handle_, stream.bytes(), kFrameBytes);
  }

  void* handle_ = nullptr;
  SpeechSynth synth_{"rms"};
};

TEST_F(PhraseLoopTest, WordsOutsideTheGrammarGiveNoResult) {
  // Ordinary words that sound like none of the grammar's; before phrases were checked every one
  // of them came back as the nearest listed word.
  const AudioStream stream = said({"music", "paper", "basket", "table"}, 1000);
  EXPECT_EQ(speech_audio::texts(hear(stream)), std::vector<std::string>{});
}

TEST_F(PhraseLoopTest, ListedWordsBetweenUnlistedOnesAreStillHeard) {
  const AudioStream stream = said({"paper", "lamb", "basket", "drum"}, 1000);
  EXPECT_EQ(speech_audio::texts(hear(stream)), (std::vector<std::string>{"lamb", "drum"}));
}

TEST_F(PhraseLoopTest, AChantWithShortGapsIsHeardWordByWordAsItGoes) {
  // 150 ms between the words: far less than the pause that ends an utterance.
  const AudioStream stream = said(std::vector<std::string>(6, "lamb"), 150);
  const std::vector<speech_audio::Heard> heard = hear(stream);
  ASSERT_GE(heard.size(), 4u) << "chant heard as too few words";
  EXPECT_LE(heard.size(), 6u);
  for (const speech_audio::Heard& result : heard) EXPECT_EQ(result.text, "lamb");
  // Each result comes within 0.6 s of the end of a word, not after the chant has stopped.
  const std::vector<size_t>& ends = stream.voicedEnds();
  for (const speech_audio::Heard& result : heard) {
    const auto after = std::upper_bound(ends.begin(), ends.end(), result.samplesFed);
    ASSERT_NE(after, ends.begin()) << "a result before any word ended";
    const double late =
        static_cast<double>(result.samplesFed - *(after - 1)) / speech_audio::kSampleRate;
    EXPECT_LE(late, 0.6) << "result " << result.samplesFed;
  }
  EXPECT_LT(heard.front().samplesFed, ends.back())
      << "the first word waited for the end of the chant";
}

}  // namespace
