// Shared by the voice tests: text files, spoken words from the flite synthesizer at a chosen voice
// and pace, chants of words between silences, a host that records every callback, and a
// native-library stand-in that records every call; and from support, the temp folder and WAV
// writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/frame_stepper.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"
#include "voice/i_parlomir.h"
#include "voice/speech_recognizer_api.h"

namespace voice::test {

using test_support::kFrame;
inline constexpr int kRate = 16000;

using test_support::TempFolder;
using test_support::writeWav;

void writeText(const std::filesystem::path& path, std::string_view text);

// The voice and pace the end-to-end chants are spoken in.
struct Speaker {
  std::string voice = "rms";
  double stretch = 1.7;  // flite's duration_stretch: above 1 speaks slower
  double peak = 0.9;     // each word is scaled to this share of full scale
};

// 16 kHz mono samples of the word, cached per text; nothing when flite is missing or fails.
class Synth {
 public:
  explicit Synth(Speaker speaker = {});
  const std::vector<std::int16_t>* speak(const std::string& text);

 private:
  Speaker speaker_;
  TempFolder folder_;
  std::map<std::string, std::vector<std::int16_t>> cache_;
};

// Words separated by silence with faint noise, after a lead-in.
struct Chant {
  std::vector<std::int16_t> samples;
  std::vector<double> wordEnds;  // seconds into the chant where each word stops
};
std::optional<Chant> makeChant(Synth& synth, const std::vector<std::string>& words,
                               double leadSeconds, double gapSeconds);

// A host that keeps every callback.
class RecordingHost : public IParlomir {
 public:
  void onError(const std::string& m) override { errors.push_back(m); }
  void onInitResult(const std::string& r) override { initResults.push_back(r); }
  void onRecieveLogMess(const std::string& m) override { logs.push_back(m); }
  void onRecognitionResult(const std::string& r) override { results.push_back(r); }
  std::string getObjectName() const override { return "Host"; }

  std::vector<std::string> errors, initResults, logs, results;
};

// The native library's calls as text ("addWordIntoDictionary lamb|L AE M"), with answers set per
// function; PCM handed to readMicBuffer is kept whole.
class RecordingApi : public SpeechRecognizerApi {
 public:
  std::vector<std::string> calls;
  std::vector<std::uint8_t> pcm;
  std::vector<int> readSizes;
  std::map<std::string, std::int32_t> answers;  // function name → result; default 1
  std::vector<std::string> pendingResults;      // handed out one per getRecognitionResult
  int made = 0;
  std::vector<void*> disposed;

  // Calls of one function, in order.
  std::vector<std::string> callsOf(std::string_view function) const;
  // Function names only, in order.
  std::vector<std::string> names() const;

  void* makeSR() override;
  void disposeSR(void* h) override;
  void printLog(void* h, std::int32_t on) override;
  void saveLogIntoFile(void* h, std::int32_t on) override;
  void setThreshold(void* h, double v) override;
  void setVadThreshold(void* h, double v) override;
  void setBaseGrammar(void* h, const char* name) override;
  std::int32_t runRecognizerSetup(void* h, const char* folder) override;
  std::int32_t addWordIntoDictionary(void* h, const char* word, const char* phones) override;
  std::int32_t addGrammarString(void* h, const char* name, const char* jsgf) override;
  void setKeyword(void* h, const char* keyword) override;
  std::int32_t startListeningMic(void* h) override;
  std::int32_t readMicBuffer(void* h, const std::uint8_t* bytes, std::int32_t count) override;
  const char* getRecognitionResult(void* h) override;
  std::int32_t changeGrammar(void* h, const char* name) override;
  std::int32_t setSearchKeyword(void* h) override;

 private:
  std::int32_t answer(const std::string& function) const;
  void note(std::string function, std::string args = {});
  std::string handedOut_;
  char handles_[8] = {};
};

}  // namespace voice::test
