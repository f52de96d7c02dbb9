// RecognizerBridge: a stand-in for the application's Java recognizer class, over the native
// recognizer library, registered under `kRecognizerBridgeClass` with every Java runtime. The host
// sets, through static methods, the scene object and the method names its answers go to; an
// instance, created with the activity, sets itself up for a language code in the background (on
// its next frame), takes words, grammars and a keyword, records the microphone while listening
// and sends init results, recognized phrases, failures and log texts back as scene messages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "android/java_runtime.h"
#include "engine/core/object.h"

namespace engine {
class AudioClip;
}

namespace android {

inline constexpr std::string_view kRecognizerBridgeClass = "org.mindful.voice.RecognizerBridge";

// Where answers go; shared by the class and its instances, as Java statics are.
struct RecognizerReceivers {
  std::string objectName;
  std::string logMethod;
  std::string resultMethod;
  std::string errorMethod;
  std::string initMethod;
};

class RecognizerBridgeClass : public JavaClass {
 public:
  std::shared_ptr<JavaObject> newInstance(JavaRuntime& runtime,
                                          std::span<const JavaValue> args) override;
  std::optional<JavaValue> callStatic(const JavaCall& call) override;

  const RecognizerReceivers& receivers() const { return *receivers_; }

 private:
  std::shared_ptr<RecognizerReceivers> receivers_ = std::make_shared<RecognizerReceivers>();
};

class RecognizerBridge : public JavaObject {
 public:
  RecognizerBridge(JavaRuntime& runtime, std::shared_ptr<const RecognizerReceivers> receivers);
  ~RecognizerBridge() override;
  RecognizerBridge(const RecognizerBridge&) = delete;
  RecognizerBridge& operator=(const RecognizerBridge&) = delete;

  const std::string& className() const override;
  std::optional<JavaValue> call(const JavaCall& call) override;
  bool wantsFrames() const override { return true; }
  void frame() override;

  static constexpr int kSampleRate = 16000;
  static constexpr double kVadThreshold = 4.0;

 private:
  void send(const std::string& method, std::string text);
  void setUp(const std::string& language);
  void startListening();
  void stopListening();
  void feedMicrophone();

  JavaRuntime& runtime_;
  std::shared_ptr<const RecognizerReceivers> receivers_;
  void* recognizer_ = nullptr;
  std::string baseGrammar_;
  float threshold_ = 0;
  std::optional<std::string> setupLanguage_;  // asked for, done on the next frame
  bool listening_ = false;
  engine::Ref<engine::AudioClip> clip_;  // the microphone's recording while listening
  int lastSample_ = 0;
  std::vector<float> samples_;
  std::vector<std::uint8_t> pcm_;
};

}  // namespace android
