/*
 * Feeds microphone audio to the native recognizer and passes its answers to the host. The
 * constructor creates the native handle, which the other methods hand to the library until
 * freeResource gives it up. initialization loads the acoustic model, words, grammars and keyword
 * in turn and stops at the first failure. After startListening, processing takes the new samples
 * from the looping clip each frame, converts them to bytes and asks for a result; the read
 * position and the listening flag carry over between frames.
 */
#include "voice/desktop_speech_recognizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/audio/microphone.h"
#include "engine/core/world.h"

namespace voice {

namespace {

// A microphone index written as a decimal number, or nothing.
std::optional<std::size_t> parseIndex(const std::string& text) {
  std::size_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so the end check rejects "2x"; a
  // sign, a leading blank or an overflow fails as well.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

DesktopSpeechRecognizer::DesktopSpeechRecognizer(engine::World& world, bool printLogEnabled,
                                                 std::shared_ptr<SpeechRecognizerApi> api)
    : BaseSpeechRecognizer(world), api_(std::move(api)) {
  _sp = api_->makeSR();
  api_->printLog(_sp, printLogEnabled ? 1 : 0);
}

DesktopSpeechRecognizer::~DesktopSpeechRecognizer() {
  // A host that never disposed still must not leave the recording or the recognizer behind.
  DesktopSpeechRecognizer::stopListening();
  // Dispose leaves `_sp` null, so a recognizer already released is not freed a second time.
  if (_sp) DesktopSpeechRecognizer::freeResource();
}

void DesktopSpeechRecognizer::toPcm16(float sample, std::uint8_t& low, std::uint8_t& high) {
  float scaled = sample * 32767.0f;
  // clamp would let NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(scaled)) scaled = 0.0f;
  scaled = std::clamp(scaled, -32768.0f, 32767.0f);
  // The default rounding mode sends halfway values to the even neighbour.
  const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::nearbyint(scaled)));
  // For example, 0.5 scales to 16383.5, rounds to 16384 (0x4000) and gives low 0x00, high 0x40;
  // -1.0 becomes -32767 (0x8001), giving 0x01 and 0x80.
  low = static_cast<std::uint8_t>(bits & 0xff);
  high = static_cast<std::uint8_t>(bits >> 8);
}

// Reports the text first and then "false" as the init result, so the host also learns the outcome
// when initialization returns early.
void DesktopSpeechRecognizer::fail(const std::string& text) {
  onError(text);
  if (_parent) _parent->onInitResult(std::string(FALSE));
}

void DesktopSpeechRecognizer::initialization(IParlomir* parent, const std::string& language,
                                             std::vector<GrammarFileStruct>& grammars,
                                             const std::string& keyword,
                                             const std::string& microphoneName) {
  // Set before any step that can fail, because onError and onRecieveLogMess reach the host through
  // it.
  _parent = parent;
  api_->saveLogIntoFile(_sp, 0);
  api_->setVadThreshold(_sp, 4.0);
  api_->setBaseGrammar(_sp, "main");

  const std::vector<std::string>& devices = world().service<engine::Microphone>().devices();
  const std::optional<std::size_t> index = parseIndex(microphoneName);
  // With two devices, "1" picks the second, while "2" is out of range and falls back to the first.
  if (index && *index < devices.size()) {
    _deviceName = devices[*index];
    onRecieveLogMess(_deviceName);
  } else {
    // No such microphone: the first one, as for a name that is not a number.
    _deviceName = devices.empty() ? std::string() : devices.front();
  }

  onRecieveLogMess("start initialization");
  const std::string path =
      world().application().streamingAssetsPath() + "/Parlomir/acousticModels/" + language + "/";
  if (!api_->runRecognizerSetup(_sp, path.c_str())) {
    fail(std::string(ERROR_ON_INIT) + " " + path);
    return;
  }

  std::string casedKeyword = keyword;
  // Rewrites the grammars and the keyword copy in the dictionary's case, so it has to run before
  // either is handed to the library.
  const std::optional<PronunciationMap> map = getWordsPhones(language, grammars, casedKeyword);
  if (!map) {
    fail("error on init dictionary");
    return;
  }
  for (const PronunciationMap::Entry& entry : *map) {
    onRecieveLogMess("add word:" + entry.word + " phones:" + entry.phones);
    if (!api_->addWordIntoDictionary(_sp, entry.word.c_str(), entry.phones.c_str())) {
      fail(std::string(ERROR_ON_ADD_WORD) + ":[" + entry.word + "] phones:[" + entry.phones + "]");
      return;
    }
  }
  for (const GrammarFileStruct& grammar : grammars) {
    const std::string text = grammar.toString();
    onRecieveLogMess("try add grammar: " + grammar.name + "\n" + text);
    if (!api_->addGrammarString(_sp, grammar.name.c_str(), text.c_str())) {
      fail(std::string(ERROR_ON_ADD_GRAMMAR) + " " + grammar.name);
      return;
    }
  }
  if (!casedKeyword.empty()) {
    onRecieveLogMess("try add keyword:" + casedKeyword);
    api_->setKeyword(_sp, casedKeyword.c_str());
  }
  if (_parent) _parent->onInitResult(std::string(TRUE));
}

void DesktopSpeechRecognizer::startListening() {
  engine::AudioClip* clip =
      world().service<engine::Microphone>().start(_deviceName, true, kClipSeconds, kFrequency);
  // Stored even when null, so that no clip from an earlier recording is left behind.
  _audioClip = clip;
  // A new clip records from its start.
  _lastSample = 0;
  if (!clip) {
    _isListening = false;
    if (_parent) _parent->onError("Can't start listening");
    return;
  }
  _isListening = api_->startListeningMic(_sp) != 0;
  if (!_isListening) {
    // The microphone is already recording at this point, and stopListening would not end it, since
    // it returns early while the flag is false.
    world().service<engine::Microphone>().end(_deviceName);
    if (_parent) _parent->onError("Can't start listening");
  }
}

void DesktopSpeechRecognizer::stopListening() {
  if (!_isListening) return;
  _isListening = false;
  if (auto* microphone = world().findService<engine::Microphone>()) microphone->end(_deviceName);
}

void DesktopSpeechRecognizer::switchGrammar(const std::string& grammarName) {
  if (!api_->changeGrammar(_sp, grammarName.c_str()) && _parent) {
    _parent->onError("Can't switch grammar to " + grammarName);
  }
}

void DesktopSpeechRecognizer::searchKeyword() {
  if (!api_->setSearchKeyword(_sp) && _parent) _parent->onError("Can't searchKeyword");
}

void DesktopSpeechRecognizer::setVadThreshold(double value) { api_->setVadThreshold(_sp, value); }

void DesktopSpeechRecognizer::setKeywordThreshold(double pValue) {
  api_->setThreshold(_sp, pValue);
}

void DesktopSpeechRecognizer::freeResource() {
  api_->disposeSR(_sp);
  _sp = nullptr;
}

void DesktopSpeechRecognizer::processing() {
  if (!_isListening) return;
  const engine::AudioClip* clip = _audioClip.get();
  if (!clip) return;
  auto& microphone = world().service<engine::Microphone>();
  if (!microphone.isRecording(_deviceName)) return;
  const int length = clip->samples();
  // In a 16000-sample clip, moving from 15000 to position 500 gives (500 - 15000 + 16000) % 16000
  // = 1500 new samples. A full turn of the clip between two frames would count as none, so frames
  // must come less than a clip length apart.
  const int pos = microphone.getPosition(_deviceName);
  // Past the end of the looping clip the new samples are its tail and then its head.
  const int n = (pos - _lastSample + length) % length;
  const int from = _lastSample;
  // Moves on before anything is sent, so when a call below fails the rest of this frame's samples
  // are dropped, not sent again.
  _lastSample = pos;
  if (n == 0) return;
  _micBuffer.resize(static_cast<std::size_t>(n));  // keeps its capacity between frames
  clip->getData(_micBuffer, from);
  // 6000 new samples go out as 2500, 2500 and 1000, that is 5000, 5000 and 2000 bytes.
  for (int done = 0; done < n; done += kMaxSamplesPerCall) {
    const int count = std::min(kMaxSamplesPerCall, n - done);
    for (int i = 0; i < count; ++i) {
      toPcm16(_micBuffer[static_cast<std::size_t>(done + i)], _floatRaw[0], _floatRaw[1]);
      _audioBuffer[2 * static_cast<std::size_t>(i)] = _floatRaw[0];
      _audioBuffer[2 * static_cast<std::size_t>(i) + 1] = _floatRaw[1];
    }
    if (!api_->readMicBuffer(_sp, _audioBuffer.data(), 2 * count)) {
      if (_parent) _parent->onError("Can't read microphone buffer");
      return;
    }
  }
  const char* result = api_->getRecognitionResult(_sp);
  if (result == nullptr || *result == '\0') return;
  // The host's callback may call switchGrammar or searchKeyword on this same recognizer; the copy
  // keeps the text independent of the library's pointer.
  const std::string text(result);
  if (_parent) _parent->onRecognitionResult(text);
}

}  // namespace voice
