// The recognizer back end on Android: drives the application's Java RecognizerBridge through
// the Java bridge. It creates the bridge with the current activity, tells it where to send its
// answers (the host's scene object and callback names), has it set itself up for the language,
// and once the bridge reports its init result hands it the reduced pronunciation map, the
// grammars and the keyword. Results come back as messages to the host.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "android/android_java.h"
#include "voice/base_speech_recognizer.h"

namespace voice {

// The application's Java recognizer class, by the name the Java bridge finds it under.
inline constexpr std::string_view kRecognizerBridgeClass = "org.mindful.voice.RecognizerBridge";

class AndroidSpeechRecognizer final : public BaseSpeechRecognizer {
 public:
  explicit AndroidSpeechRecognizer(engine::World& world) : BaseSpeechRecognizer(world) {}

  void startListening() override;
  void stopListening() override;
  void switchGrammar(const std::string& grammarName) override;
  void searchKeyword() override;
  void initialization(IParlomir* parent, const std::string& language,
                      std::vector<GrammarFileStruct>& grammars, const std::string& keyword,
                      const std::string& microphoneName) override;
  void setVadThreshold(double value) override;
  void onInitResult(const std::string& value) override;

  float threshold() const { return _threshold; }

 protected:
  void setKeywordThreshold(double pValue) override;
  void freeResource() override {}

 private:
  float _threshold = std::numeric_limits<float>::denorm_min();
  android::AndroidJavaObject _recognizerActivity;
  std::optional<PronunciationMap> _phonesDict;
  std::vector<GrammarFileStruct> _grammars;
  std::string _keyword;
};

}  // namespace voice
