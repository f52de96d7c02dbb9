// Test audio for the speech recognizer: words spoken by the flite synthesizer into a private
// temp folder, streams of words between mic-like noise, and feeding such a stream through the
// C interface in uneven chunks while collecting results and where they appeared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace speech_audio {

constexpr int kSampleRate = 16000;

struct Pronunciation {
  const char* word;
  const char* phones;
};

// The chakra level's words with their dictionary pronunciations, and a grammar of them all.
inline constexpr Pronunciation kChakraWords[] = {
    {"lamb", "L AE M"},   {"plum", "P L AH M"}, {"long", "L AO NG"}, {"van", "V AE N"},
    {"rom", "R AA M"},    {"mom", "M AA M"},    {"one", "W AH N"},   {"warm", "W AO R M"},
    {"drum", "D R AH M"}, {"run", "R AH N"},    {"yam", "Y AE M"},   {"yum", "Y AH M"},
    {"bom", "B AA M"},    {"hum", "HH AH M"},   {"home", "HH OW M"}, {"on", "AA N"},
};
// The recognizer tests' and benchmark's words: commands (the first kCommandCount), then the words
// of a keyword; "bomb" sounds as "bom".
inline constexpr Pronunciation kCommandWords[] = {
    {"lamb", "L AE M"},      {"plum", "P L AH M"},
    {"long", "L AO NG"},     {"van", "V AE N"},
    {"rom", "R AA M"},       {"drum", "D R AH M"},
    {"run", "R AH N"},       {"yam", "Y AE M"},
    {"yum", "Y AH M"},       {"bom", "B AA M"},
    {"hum", "HH AH M"},      {"home", "HH OW M"},
    {"bomb", "B AA M"},      {"on", "AA N"},
    {"hello", "HH AH L OW"}, {"computer", "K AH M P Y UW T ER"},
};
inline constexpr int kCommandCount = 14;
inline constexpr const char* kCommandGrammar =
    "#JSGF V1.0;\ngrammar commands;\n"
    "public <command> = lamb | plum | long | van | rom | drum | run | yam | yum | bom | hum | home "
    "| bomb | on;\n";
inline constexpr const char* kCommandKeyword = "hello computer";

inline constexpr const char* kChakraGrammar =
    "#JSGF V1.0;\ngrammar chakra;\npublic <word> = lamb | plum | long | van | rom | mom | one | "
    "warm | drum | run | yam | yum | bom | hum | home | on;\n";

// Runs a program found on PATH and waits for it; true when it exits with status 0.
bool runProgram(std::vector<std::string> arguments);

class SpeechSynth {
 public:
  explicit SpeechSynth(std::string voice = "slt");
  SpeechSynth(const SpeechSynth&) = delete;
  SpeechSynth& operator=(const SpeechSynth&) = delete;

  // 16 kHz mono samples of the spoken text, or nothing when flite is missing or fails.
  std::optional<std::vector<int16_t>> speak(std::string_view text);
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  std::string voice_;
  test_support::TempFolder folder_{"speech-audio"};
  int files_ = 0;
};

// A stream of silence and words with faint deterministic noise, as a microphone would give.
class AudioStream {
 public:
  void addSilence(int milliseconds);
  // Remembers where the word's voiced samples end.
  void addWord(const std::vector<int16_t>& word);

  const std::vector<int16_t>& samples() const { return samples_; }
  const std::vector<size_t>& voicedEnds() const { return voicedEnds_; }
  std::vector<uint8_t> bytes() const;  // little-endian PCM
  double seconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }

 private:
  int16_t noise();

  std::vector<int16_t> samples_;
  std::vector<size_t> voicedEnds_;
  uint32_t noiseState_ = 12345;
};

// Steady pink noise (a sum of filtered white noise, flat within a dB over the voice band), of
// unit-order level; the same seed gives the same noise.
std::vector<double> pinkNoise(size_t count, unsigned seed);

// The samples as 16-bit little-endian bytes with pink noise of `seed` mixed in `snrDb` under the
// power of their voiced stretches (samples beyond 300), so pauses do not lower the level.
std::vector<uint8_t> withPinkNoise(const std::vector<int16_t>& clean, double snrDb, unsigned seed);

// The words a second apart after a lead-in, `rounds` times over, with pink noise of `seed` mixed
// `snrDb` under their voiced stretches (a word flite cannot speak fails the test and is left out).
std::vector<uint8_t> wordsInPinkNoise(SpeechSynth& synth, const std::vector<std::string>& words,
                                      double snrDb, unsigned seed, int rounds = 1);

// The words heard against the words spoken: how many spoken words were heard as themselves,
// in order (a longest common subsequence, so a missed or extra word costs only itself).
size_t matchedInOrder(const std::vector<std::string>& spoken,
                      const std::vector<std::string>& heard);

struct Heard {
  std::string text;
  size_t samplesFed = 0;  // stream position when the result was handed out
};

// Feeds the bytes through readMicBuffer in chunks cycling through chunkBytes, polling
// getRecognitionResult after each chunk when poll is set, and once more at the end.
std::vector<Heard> feed(void* recognizer, std::span<const uint8_t> bytes,
                        std::span<const int32_t> chunkBytes, bool poll = true);

std::vector<std::string> texts(const std::vector<Heard>& heard);

// Sets a new recognizer up as the chakra level does (voice-activity threshold 4.0, the model in
// `modelDir`, the chakra words and their grammar as the base search) and starts it listening.
// Empty when all went well, else the step that failed.
std::string listenForChakraWords(void* recognizer, const char* modelDir);

}  // namespace speech_audio
