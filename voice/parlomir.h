// The host voice component: the one component a scene adds for speech recognition. It picks
// the recognizer back end for the platform, configures and initialises it from its fields once
// recording is permitted, starts listening when asked, and delivers recognized phrases through
// `RecognitionResult`. With a keyword set, hearing the keyword only switches the recognizer to
// the first grammar; the next phrase is delivered and the recognizer goes back to waiting for
// the keyword. On Android the recognizer answers through messages to this object, handled
// under the four callback names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "voice/base_speech_recognizer.h"
#include "voice/grammar_file_struct.h"
#include "voice/i_parlomir.h"
#include "voice/log.h"
#include "voice/pair_g2p.h"

namespace voice {

class Parlomir : public engine::Component, public IParlomir {
 public:
  // The member's name is the language code handed to the back end.
  enum class language { en_US, ru_RU, fr_FR, de_DE, es_ES, it_IT, nl_NL, hi_IN, pt_PT };
  using ResultEvent = engine::Event<std::string>;
  using InitEvent = engine::Event<bool>;

  static std::string_view languageCode(language l);

  // Debug mode: the back end's log texts go to the on-screen log (and the native library's
  // own log switch follows it).
  bool Enable = true;
  language lang = language::en_US;
  // Wake phrase; empty means every phrase is delivered.
  std::string keyword;
  double keywordThreshold = static_cast<double>(1e-10f);  // 1e-50 .. 1e-1
  double vadThreshold = 4;                                // 1 .. 5
  std::uint8_t microphoneIndex = 0;
  float timeoutInterval = 100;  // ms; stored by the back end
  // The first grammar follows the keyword; at least one is required.
  std::vector<GrammarFileStruct> grammarStructs;
  std::vector<PairG2P> pairsOfGraphemePhonemes;  // made-up words
  ResultEvent RecognitionResult;
  InitEvent InitResult;
  engine::Ref<Log> log;  // optional

  Parlomir();
  // Settings and bound events; the copy creates its own back end.
  Parlomir(const Parlomir& other);
  ~Parlomir() override;

  void onStartListening();
  void onStopListening();

  // The back end's callbacks (also the names of the Android recognizer's messages).
  void onRecognitionResult(const std::string& result) override;
  void onInitResult(const std::string& result) override;
  void onError(const std::string& message) override;
  void onRecieveLogMess(const std::string& message) override;
  std::string getObjectName() const override;

  BaseSpeechRecognizer* speechRecognizer() const { return _speechRecognizer.get(); }
  bool listeningRequested() const { return _start; }
  // Tests hand in a back end of their own before the first frame.
  void setSpeechRecognizer(std::unique_ptr<BaseSpeechRecognizer> recognizer);

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  bool onAndroid() const;
  bool recordingPermitted() const;
  void initSpeechRecognizer();
  void registerHandlers();

  bool _start = false;
  std::unique_ptr<BaseSpeechRecognizer> _speechRecognizer;
  bool _initRequested = false;
};

}  // namespace voice
