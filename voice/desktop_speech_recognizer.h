// The recognizer back end off Android: drives the native "SpeechRecognizer" library. It points
// the library at the language's acoustic-model folder under the streaming data folder, hands
// it the reduced pronunciation map, the grammars and the keyword, and while listening records
// the chosen microphone into a looping one-second 16 kHz clip whose new samples it feeds to the
// library every frame as 16-bit little-endian PCM, passing each result on to the host.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "voice/base_speech_recognizer.h"
#include "voice/speech_recognizer_api.h"

namespace engine {
class AudioClip;
}

namespace voice {

class DesktopSpeechRecognizer final : public BaseSpeechRecognizer {
 public:
  static constexpr int kFrequency = 16000;
  static constexpr int kClipSeconds = 1;
  static constexpr int kMaxSamplesPerCall = 2500;  // what the PCM buffer holds

  // Creates the native recognizer and sets its log switch.
  DesktopSpeechRecognizer(engine::World& world, bool printLogEnabled,
                          std::shared_ptr<SpeechRecognizerApi> api = nativeSpeechRecognizerApi());
  ~DesktopSpeechRecognizer() override;

  void startListening() override;
  void stopListening() override;
  void switchGrammar(const std::string& grammarName) override;
  void searchKeyword() override;
  void initialization(IParlomir* parent, const std::string& language,
                      std::vector<GrammarFileStruct>& grammars, const std::string& keyword,
                      const std::string& microphoneName) override;
  void processing() override;
  void setVadThreshold(double value) override;

  bool isListening() const { return _isListening; }
  const std::string& deviceName() const { return _deviceName; }

  // One sample as the library takes it: × 32767, rounded to nearest (ties to even), clamped to
  // the 16-bit range, low byte first.
  static void toPcm16(float sample, std::uint8_t& low, std::uint8_t& high);

 protected:
  void setKeywordThreshold(double pValue) override;
  void freeResource() override;

 private:
  void fail(const std::string& text);

  std::shared_ptr<SpeechRecognizerApi> api_;
  void* _sp = nullptr;  // this back end's own native recognizer
  std::string _deviceName;
  engine::Ref<engine::AudioClip> _audioClip;
  int _lastSample = 0;
  std::array<std::uint8_t, 2> _floatRaw{};
  std::vector<float> _micBuffer;
  std::array<std::uint8_t, 2 * kMaxSamplesPerCall> _audioBuffer{};
};

}  // namespace voice
