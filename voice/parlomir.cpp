/*
 * Connects a scene object to a speech recognizer back end. awake creates the back end, start asks
 * for permissions on Android, and update initializes it once and then drives it every frame.
 * Answers come back through the on... callbacks, which write to the optional log, raise the events
 * and, when a keyword is set, move the recognizer between keyword search and the first grammar.
 */
#include "voice/parlomir.h"

#include "android/permissions.h"
#include "engine/core/world.h"
#include "voice/android_speech_recognizer.h"
#include "voice/desktop_speech_recognizer.h"
#include "voice/text_case.h"

namespace voice {

// A value outside the enumeration falls through to the empty text, for which the back end finds no
// dictionary.
std::string_view Parlomir::languageCode(language l) {
  switch (l) {
    case language::en_US:
      return "en_US";
    case language::ru_RU:
      return "ru_RU";
    case language::fr_FR:
      return "fr_FR";
    case language::de_DE:
      return "de_DE";
    case language::es_ES:
      return "es_ES";
    case language::it_IT:
      return "it_IT";
    case language::nl_NL:
      return "nl_NL";
    case language::hi_IN:
      return "hi_IN";
    case language::pt_PT:
      return "pt_PT";
  }
  return "";
}

Parlomir::Parlomir() { registerHandlers(); }

// The back end, `_start` and `_initRequested` are left at their defaults, so a copy goes through
// awake and its own initialization even if the source is already listening.
Parlomir::Parlomir(const Parlomir& other)
    : Component(other),  // the message handlers come with it
      IParlomir(other),
      Enable(other.Enable),
      lang(other.lang),
      keyword(other.keyword),
      keywordThreshold(other.keywordThreshold),
      vadThreshold(other.vadThreshold),
      microphoneIndex(other.microphoneIndex),
      timeoutInterval(other.timeoutInterval),
      grammarStructs(other.grammarStructs),
      pairsOfGraphemePhonemes(other.pairsOfGraphemePhonemes),
      RecognitionResult(other.RecognitionResult),
      InitResult(other.InitResult),
      log(other.log) {}

Parlomir::~Parlomir() = default;

void Parlomir::registerHandlers() {
  onMessage("onRecognitionResult", &Parlomir::onRecognitionResult);
  onMessage("onInitResult", &Parlomir::onInitResult);
  onMessage("onError", &Parlomir::onError);
  onMessage("onRecieveLogMess", &Parlomir::onRecieveLogMess);
}

bool Parlomir::onAndroid() const {
  return world().application().platform() == engine::RuntimePlatform::Android;
}

// Both permissions are needed; with only one granted, update keeps waiting and the back end stays
// uninitialized.
bool Parlomir::recordingPermitted() const {
  const auto& permissions = world().service<android::Permissions>();
  return permissions.isGranted(android::kRecordAudio) &&
         permissions.isGranted(android::kWriteExternalStorage);
}

// The old back end is disposed while it is still whole, before the assignment destroys it. Passing
// null leaves the component without one, which the other methods check for.
void Parlomir::setSpeechRecognizer(std::unique_ptr<BaseSpeechRecognizer> recognizer) {
  if (_speechRecognizer) _speechRecognizer->Dispose();
  _speechRecognizer = std::move(recognizer);
}

void Parlomir::awake() {
  if (onAndroid()) {
    _speechRecognizer = std::make_unique<AndroidSpeechRecognizer>(world());
  } else {
    // `Enable` reaches the native log switch only here; changing it later affects just the texts
    // that onRecieveLogMess lets through.
    _speechRecognizer = std::make_unique<DesktopSpeechRecognizer>(world(), Enable);
  }
}

void Parlomir::start() {
  if (!onAndroid()) return;
  // Both dialogs are asked for at once; the answers are awaited frame by frame in update.
  auto& permissions = world().service<android::Permissions>();
  if (!permissions.isGranted(android::kRecordAudio)) permissions.request(android::kRecordAudio);
  if (!permissions.isGranted(android::kWriteExternalStorage))
    permissions.request(android::kWriteExternalStorage);
}

void Parlomir::update() {
  if (onAndroid() && !recordingPermitted()) return;
  if (!_initRequested) {
    initSpeechRecognizer();
    // Set whatever the outcome, so a failed initialization is not tried again on the next frame.
    _initRequested = true;
  }
  if (_speechRecognizer) _speechRecognizer->processing();
}

void Parlomir::initSpeechRecognizer() {
  if (!_speechRecognizer) return;
  // The made-up words must be added before initialization, which builds the pronunciation map from
  // them.
  for (const PairG2P& pair : pairsOfGraphemePhonemes) _speechRecognizer->addPairG2P(pair);
  for (GrammarFileStruct& grammar : grammarStructs) {
    // Changes the component's own grammars; the back end may then rewrite the words in its
    // dictionary's case.
    for (std::string& command : grammar.commands) command = toLowerCase(command);
  }
  _speechRecognizer->keywordThreshold(keywordThreshold);
  _speechRecognizer->setVadThreshold(vadThreshold);
  _speechRecognizer->setTimeoutInterval(timeoutInterval);
  // May call back into onInitResult, onError and onRecieveLogMess before it returns, as the
  // desktop back end does.
  _speechRecognizer->initialization(this, std::string(languageCode(lang)), grammarStructs, keyword,
                                    std::to_string(microphoneIndex));
}

// `_start` records that listening was requested, not whether the back end managed to start. A
// repeated call does nothing until onStopListening clears it.
void Parlomir::onStartListening() {
  if (_start) return;
  if (Log* l = log.get()) {
    l->clear();
    if (!keyword.empty()) l->add("<color=blue>keyword [" + keyword + "] waiting...</color>");
  }
  if (_speechRecognizer) _speechRecognizer->startListening();
  _start = true;
}

void Parlomir::onStopListening() {
  if (!_start) return;
  if (_speechRecognizer) _speechRecognizer->stopListening();
  _start = false;
}

// With the keyword "computer", hearing "computer" switches to the first grammar and raises no
// event; a following "open door" raises RecognitionResult and returns the recognizer to keyword
// search. Without a keyword each result is delivered and the search stays as it is.
void Parlomir::onRecognitionResult(const std::string& result) {
  if (Log* l = log.get()) l->clear();
  if (keyword.empty()) {
    RecognitionResult.invoke(result);
    if (Log* l = log.get()) l->add("<color=green>recognized [" + result + "]</color>");
    return;
  }
  if (result == keyword) {
    if (Log* l = log.get()) l->add("<color=green>keyword [" + result + "] detected</color>");
    // The switch needs a grammar name, so with no grammars the recognizer is left searching for
    // the keyword.
    if (grammarStructs.empty()) {
      world().logger().warning("Parlomir: keyword heard but there is no grammar to switch to");
      return;
    }
    if (_speechRecognizer) _speechRecognizer->switchGrammar(grammarStructs.front().name);
    return;
  }
  RecognitionResult.invoke(result);
  if (Log* l = log.get()) {
    l->add("<color=green>recognized [" + result + "]</color>");
    l->add("<color=blue>keyword [" + keyword + "] waiting...</color>");
  }
  if (_speechRecognizer) _speechRecognizer->searchKeyword();
}

void Parlomir::onInitResult(const std::string& result) {
  if (Log* l = log.get()) l->add("<color=green>init complete:" + result + "</color>");
  // The back end learns the result before the event goes out, so listeners that ask it for
  // initialized() see the new state.
  if (_speechRecognizer) _speechRecognizer->onInitResult(result);
  InitResult.invoke(result == BaseSpeechRecognizer::TRUE);
}

void Parlomir::onError(const std::string& message) {
  if (Log* l = log.get()) l->add("<color=red>crash:" + message + "</color>");
}

void Parlomir::onRecieveLogMess(const std::string& message) {
  if (!Enable) return;
  if (Log* l = log.get()) l->add("log:" + message);
}

std::string Parlomir::getObjectName() const { return sceneObject().name(); }

// Disposing ends the recording and frees the recognizer; the reset then leaves a null pointer, so
// later start or stop requests skip the back end.
void Parlomir::onDestroy() {
  if (!_speechRecognizer) return;
  _speechRecognizer->Dispose();
  _speechRecognizer.reset();
}

}  // namespace voice
