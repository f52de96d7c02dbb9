/*
 * Drives the Java recognizer in two stages. initialization creates and configures the bridge,
 * starts its set-up and keeps the dictionary, grammars and keyword; onInitResult later hands these
 * over and records whether set-up succeeded. Starting and stopping depend on that result, whereas
 * switching the grammar or searching for the keyword needs just the bridge object.
 */
#include "voice/android_speech_recognizer.h"

#include "engine/core/world.h"

namespace voice {

void AndroidSpeechRecognizer::initialization(
    IParlomir* parent, const std::string& language, std::vector<GrammarFileStruct>& grammars,
    const std::string& keyword, const std::string& /*microphoneName: the bridge records itself*/) {
  _parent = parent;
  onRecieveLogMess("start initialization");
  getBaseGrammar(grammars);

  const android::AndroidJavaObject activity = android::currentActivity(world());
  _recognizerActivity = android::AndroidJavaObject(world(), kRecognizerBridgeClass, activity);
  if (_recognizerActivity.isNull()) {
    onError("empty java object");
    // With no bridge to send an answer, the failure is reported to the host directly.
    if (_parent) _parent->onInitResult(std::string(FALSE));
    return;
  }

  // The bridge is told where to answer before its set-up is started. The method names are plain
  // strings that the compiler cannot check, so a rename must be made on both sides.
  _recognizerActivity.callStatic("setRecieverObjectName",
                                 parent ? parent->getObjectName() : std::string());
  _recognizerActivity.callStatic("setLogReceiverMethodName", "onRecieveLogMess");
  _recognizerActivity.callStatic("setRecognitionResultRecieverMethod", "onRecognitionResult");
  _recognizerActivity.callStatic("setCrashMessageRecieverMethod", "onError");
  _recognizerActivity.callStatic("setInitializationCompleteMethod", "onInitResult");

  _recognizerActivity.call("setBaseGrammarFile", _baseGrammar);
  _recognizerActivity.call("setThreshold", _threshold);
  _recognizerActivity.call("runRecognizerSetup", language);

  // The parameter is const, so a copy is passed, and what it holds after the call is what gets
  // stored.
  std::string casedKeyword = keyword;
  _phonesDict = getWordsPhones(language, grammars, casedKeyword);
  // Copied after the calls that take the list by reference, so changes they make to it are kept.
  _grammars = grammars;
  _keyword = casedKeyword;
}

void AndroidSpeechRecognizer::onInitResult(const std::string& value) {
  onRecieveLogMess("onInitResult:" + value);
  // Handed over whatever the result: a failed set-up may still be followed by a working one.
  if (_recognizerActivity) {
    // Without a dictionary the grammars and the keyword are still handed over.
    if (_phonesDict) {
      for (const PronunciationMap::Entry& entry : *_phonesDict) {
        _recognizerActivity.call<bool>("addWordIntoDictionary", entry.word, entry.phones);
      }
    }
    for (const GrammarFileStruct& grammar : _grammars) {
      _recognizerActivity.call<bool>("addGrammarString", grammar.name, grammar.toString());
    }
    if (!_keyword.empty()) {
      _recognizerActivity.call<bool>("setKeyword", _keyword);
      onRecieveLogMess("add keyword:" + _keyword);
    }
  }
  // Set after the handover, and anew with each result, so a later failure turns listening off
  // again.
  _init = value == TRUE;
}

void AndroidSpeechRecognizer::startListening() {
  onRecieveLogMess(std::string("startListening:") + (_init ? "True" : "False"));
  if (_init) _recognizerActivity.call("startListening");
}

void AndroidSpeechRecognizer::stopListening() {
  if (_init) _recognizerActivity.call("stopListening");
}

void AndroidSpeechRecognizer::switchGrammar(const std::string& grammarName) {
  if (_recognizerActivity) _recognizerActivity.call("switchSearch", grammarName);
}

void AndroidSpeechRecognizer::searchKeyword() {
  if (_recognizerActivity) _recognizerActivity.call<bool>("setSearchKeyword");
}

void AndroidSpeechRecognizer::setVadThreshold(double /*value*/) {
  world().logger().warning("AndroidSpeechRecognizer. setVadThreshold not implemented yet!");
}

void AndroidSpeechRecognizer::setKeywordThreshold(double pValue) {
  world().logger().warning("AndroidSpeechRecognizer. setKeywordThreshold not implemented yet!");
  // Stored in spite of the warning, but sent to the bridge only by the next initialization.
  _threshold = static_cast<float>(pValue);
}

}  // namespace voice
