// The recognizer tests' fixture: a fresh handle per test, set up in the application's order with
// a small dictionary and command grammar, and synthesized words fed through the C interface.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "native/speech_recognizer/speech_recognizer.h"
#include "tests/support/speech_audio.h"

namespace speech_recognizer_test {

using speech_audio::AudioStream;
using speech_audio::SpeechSynth;

inline constexpr const char* kModelDir = SPEECH_MODEL_DIR;

using speech_audio::kCommandGrammar;
using speech_audio::Pronunciation;
inline constexpr const auto& kDictionary = speech_audio::kCommandWords;

inline constexpr const char* kKeyword = speech_audio::kCommandKeyword;
inline constexpr double kListeningThreshold = 1e-20;

// Mixes big, small and odd sizes so samples are split across calls.
inline constexpr int32_t kChunkBytes[] = {5000, 1600, 37, 3201, 2, 999, 640};

inline std::string jsgf(const std::string& rule) {
  return "#JSGF V1.0;\ngrammar test;\npublic <top> = " + rule + ";\n";
}

class RecognizerTest : public ::testing::Test {
 protected:
  void SetUp() override { handle_ = makeSR(); }
  void TearDown() override { disposeSR(handle_); }

  // The application's start-up order, up to (not including) the grammars.
  void setUpModel(double threshold = kListeningThreshold, const char* baseGrammar = "main") {
    printLog(handle_, 0);
    setThreshold(handle_, threshold);
    setVadThreshold(handle_, 3.0);
    saveLogIntoFile(handle_, 0);
    setVadThreshold(handle_, 4.0);
    setBaseGrammar(handle_, baseGrammar);
    ASSERT_EQ(runRecognizerSetup(handle_, kModelDir), 1);
    for (const Pronunciation& entry : kDictionary) {
      ASSERT_EQ(addWordIntoDictionary(handle_, entry.word, entry.phones), 1) << entry.word;
    }
  }

  void setUpCommands() {
    ASSERT_NO_FATAL_FAILURE(setUpModel());
    ASSERT_EQ(addGrammarString(handle_, "main", kCommandGrammar), 1);
  }

  std::vector<uint8_t> spoken(const std::vector<std::string>& words) {
    AudioStream stream;
    stream.addSilence(600);
    for (const std::string& word : words) {
      std::optional<std::vector<int16_t>> samples = synth_.speak(word);
      EXPECT_TRUE(samples) << "flite could not speak '" << word << "'";
      if (samples) stream.addWord(*samples);
      stream.addSilence(1000);
    }
    return stream.bytes();
  }

  std::vector<std::string> hear(const std::vector<std::string>& words, bool poll = true) {
    return speech_audio::texts(speech_audio::feed(handle_, spoken(words), kChunkBytes, poll));
  }

  void* handle_ = nullptr;
  SpeechSynth synth_;
};

using Results = std::vector<std::string>;

}  // namespace speech_recognizer_test
