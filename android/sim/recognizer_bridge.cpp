/*
 * Passes Java-style calls on to the native recognizer and feeds it microphone audio as 16-bit
 * samples. Calls that configure the recognizer go straight through, but setup waits for the next
 * frame(), which runs it and then, while listening, converts the samples recorded since the last
 * frame and drains the results. Answers travel through SceneMessages to the names held in the
 * receivers, which the class object and its instances share; those names need setting before
 * anything can be heard back.
 */
#include "android/sim/recognizer_bridge.h"

#include <algorithm>
#include <cmath>

#include "android/scene_messages.h"
#include "android/sim/player_activity.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/microphone.h"
#include "native/speech_recognizer/speech_recognizer.h"

namespace android {

namespace {

// pcm_ is sized once from this bound, 2 * 2048 = 4096 bytes, so no chunk may be longer.
constexpr int kMaxChunkSamples = 2048;

// Full scale 1.0 becomes 32767 and -1.0 becomes -32767; louder input is clamped, so -1.5 gives
// -32768 instead of overflowing the 16 bits. NaN is tested first because clamp would let it
// through to lrint. The unsigned result keeps the bit pattern for splitting into bytes.
std::uint16_t toPcm(float sample) {
  const float scaled =
      std::isnan(sample) ? 0.0f : std::clamp(sample * 32767.0f, -32768.0f, 32767.0f);
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(scaled)));
}

}  // namespace

std::shared_ptr<JavaObject> RecognizerBridgeClass::newInstance(JavaRuntime& runtime,
                                                               std::span<const JavaValue> args) {
  // RecognizerBridge(Activity activity)
  if (args.size() != 1) return nullptr;
  const auto* activity = std::get_if<std::shared_ptr<JavaObject>>(&args[0]);
  if (!activity || !*activity || (*activity)->className() != kActivityClass) return nullptr;
  // The instance gets the shared receivers, not a copy, so names set later still reach it.
  return std::make_shared<RecognizerBridge>(runtime, receivers_);
}

std::optional<JavaValue> RecognizerBridgeClass::callStatic(const JavaCall& call) {
  std::string* target = nullptr;
  if (call.method == "setRecieverObjectName")
    target = &receivers_->objectName;
  else if (call.method == "setLogReceiverMethodName")
    target = &receivers_->logMethod;
  else if (call.method == "setRecognitionResultRecieverMethod")
    target = &receivers_->resultMethod;
  else if (call.method == "setCrashMessageRecieverMethod")
    target = &receivers_->errorMethod;
  else if (call.method == "setInitializationCompleteMethod")
    target = &receivers_->initMethod;
  // The method name is compared with itself here, so the test comes down to a void return and
  // exactly one String.
  if (!target || !call.matches(call.method, JavaType::Void, {JavaType::String}))
    return std::nullopt;
  *target = call.string(0);
  return JavaValue{};
}

RecognizerBridge::RecognizerBridge(JavaRuntime& runtime,
                                   std::shared_ptr<const RecognizerReceivers> receivers)
    : runtime_(runtime), receivers_(std::move(receivers)), recognizer_(makeSR()) {
  printLog(recognizer_, 0);
  // The threshold cannot be set from outside; this is the one the desktop back end uses.
  setVadThreshold(recognizer_, kVadThreshold);
  pcm_.resize(2 * kMaxChunkSamples);
}

RecognizerBridge::~RecognizerBridge() {
  stopListening();
  disposeSR(recognizer_);
}

const std::string& RecognizerBridge::className() const {
  static const std::string name(kRecognizerBridgeClass);
  return name;
}

std::optional<JavaValue> RecognizerBridge::call(const JavaCall& c) {
  using T = JavaType;
  if (c.matches("setBaseGrammarFile", T::Void, {T::String})) {
    baseGrammar_ = c.string(0);
    setBaseGrammar(recognizer_, baseGrammar_.c_str());
    return JavaValue{};
  }
  if (c.matches("setThreshold", T::Void, {T::Float})) {
    threshold_ = c.floatArg(0);
    setThreshold(recognizer_, static_cast<double>(threshold_));
    return JavaValue{};
  }
  if (c.matches("runRecognizerSetup", T::Void, {T::String})) {
    // Only noted here; a second request before the next frame replaces the first, so just the
    // latest language is set up.
    setupLanguage_ = c.string(0);
    return JavaValue{};
  }
  if (c.matches("addWordIntoDictionary", T::Boolean, {T::String, T::String})) {
    return JavaValue(addWordIntoDictionary(recognizer_, c.string(0).c_str(), c.string(1).c_str()) !=
                     0);
  }
  if (c.matches("addGrammarString", T::Boolean, {T::String, T::String})) {
    return JavaValue(addGrammarString(recognizer_, c.string(0).c_str(), c.string(1).c_str()) != 0);
  }
  if (c.matches("setKeyword", T::Boolean, {T::String})) {
    setKeyword(recognizer_, c.string(0).c_str());
    return JavaValue(true);
  }
  if (c.matches("startListening", T::Void, {})) {
    startListening();
    return JavaValue{};
  }
  if (c.matches("stopListening", T::Void, {})) {
    stopListening();
    return JavaValue{};
  }
  if (c.matches("switchSearch", T::Void, {T::String})) {
    if (!changeGrammar(recognizer_, c.string(0).c_str())) {
      send(receivers_->errorMethod, "no search named " + c.string(0));
    }
    return JavaValue{};
  }
  if (c.matches("setSearchKeyword", T::Boolean, {})) {
    return JavaValue(setSearchKeyword(recognizer_) != 0);
  }
  return std::nullopt;
}

void RecognizerBridge::send(const std::string& method, std::string text) {
  // Until the host has set both the object name and this method name, the answer is dropped
  // without a log entry.
  if (receivers_->objectName.empty() || method.empty()) return;
  runtime_.world().service<SceneMessages>().send(receivers_->objectName, method, std::move(text));
}

void RecognizerBridge::frame() {
  // The request is cleared before setUp runs, so one request leads to one attempt even when it
  // fails.
  if (setupLanguage_) {
    const std::string language = std::move(*setupLanguage_);
    setupLanguage_.reset();
    setUp(language);
  }
  if (listening_) feedMicrophone();
}

void RecognizerBridge::setUp(const std::string& language) {
  // The acoustic models ship with the application, one folder per language code.
  const std::string folder = runtime_.world().application().streamingAssetsPath() +
                             "/Parlomir/acousticModels/" + language + "/";
  // Failure sends two messages, the reason and then "false", so a host waiting on initMethod gets
  // an answer either way.
  if (!runRecognizerSetup(recognizer_, folder.c_str())) {
    send(receivers_->errorMethod, "no acoustic model for " + language);
    send(receivers_->initMethod, "false");
    return;
  }
  send(receivers_->logMethod, "recognizer set up for " + language);
  send(receivers_->initMethod, "true");
}

void RecognizerBridge::startListening() {
  if (listening_) return;
  auto& microphone = runtime_.world().service<engine::Microphone>();
  engine::AudioClip* clip = microphone.start("", true, 1, kSampleRate);
  if (!clip) {
    send(receivers_->errorMethod, "the microphone cannot be recorded");
    return;
  }
  // The microphone is already running here, so a refusal has to end it again; listening_ is still
  // false and stopListening would do nothing.
  if (!startListeningMic(recognizer_)) {
    microphone.end("");
    send(receivers_->errorMethod, "the recognizer cannot listen yet");
    return;
  }
  clip_ = clip;
  lastSample_ = 0;
  listening_ = true;
  send(receivers_->logMethod, "listening");
}

void RecognizerBridge::stopListening() {
  if (!listening_) return;
  listening_ = false;
  clip_.reset();
  if (auto* microphone = runtime_.world().findService<engine::Microphone>()) microphone->end("");
}

void RecognizerBridge::feedMicrophone() {
  const engine::AudioClip* clip = clip_.get();
  auto* microphone = runtime_.world().findService<engine::Microphone>();
  if (!clip || !microphone) return;
  const int length = clip->samples();
  const int position = microphone->getPosition("");
  // Across the end of the looping clip the new samples are its tail and then its head.
  const int count = (position - lastSample_ + length) % length;
  const int from = lastSample_;
  // Moved ahead before feeding, so samples the recognizer refuses are not offered again next
  // frame.
  lastSample_ = position;
  for (int done = 0; done < count;) {
    // 5000 new samples go out as 2048, 2048 and 904.
    const int n = std::min(count - done, kMaxChunkSamples);
    samples_.resize(static_cast<std::size_t>(n));
    clip->getData(samples_, from + done);
    for (int i = 0; i < n; ++i) {
      const std::uint16_t v = toPcm(samples_[static_cast<std::size_t>(i)]);
      // Low byte first: -32767 is 0x8001 and is stored as 01, 80.
      pcm_[2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xff);
      pcm_[2 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    if (!readMicBuffer(recognizer_, pcm_.data(), 2 * n)) {
      send(receivers_->errorMethod, "the recognizer refused the microphone's samples");
      return;
    }
    done += n;
  }
  // Results are taken until null or an empty string, so several phrases can go out in one frame.
  while (const char* result = getRecognitionResult(recognizer_)) {
    if (*result == '\0') break;
    send(receivers_->resultMethod, result);
  }
}

}  // namespace android
