#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "android/java_runtime.h"
#include "android/permissions.h"
#include "android/scene_messages.h"
#include "engine/core/world.h"
#include "engine/render/text.h"
#include "tests/support/test_platform.h"
#include "tests/voice/voice_test_support.h"
#include "voice/android_speech_recognizer.h"
#include "voice/log.h"
#include "voice/parlomir.h"

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;
using android::JavaCall;
using android::JavaValue;

// Gives the signature and then the arguments, separated by spaces: a string as it is, a float
// through %g (so 1e-10 stays "1e-10") and an object as its class name or "null". An argument of
// another type adds nothing and shows only in the signature.
std::string describe(const JavaCall& call) {
  std::string text = call.signature();
  for (const JavaValue& v : call.args) {
    if (const auto* s = std::get_if<std::string>(&v)) {
      text += " " + *s;
    } else if (const auto* f = std::get_if<float>(&v)) {
      char number[32];
      std::snprintf(number, sizeof number, " %g", static_cast<double>(*f));
      text += number;
    } else if (const auto* o = std::get_if<std::shared_ptr<android::JavaObject>>(&v)) {
      text += " " + (*o ? (*o)->className() : std::string("null"));
    }
  }
  return text;
}

// Stands in for the recognizer class and writes down everything asked of it.
class RecordingBridge : public android::JavaObject {
 public:
  explicit RecordingBridge(Strings& journal) : journal_(journal) {}
  const std::string& className() const override {
    // Static because the method returns a reference, which must stay valid after the call.
    static const std::string name(kRecognizerBridgeClass);
    return name;
  }
  std::optional<JavaValue> call(const JavaCall& c) override {
    journal_.push_back(describe(c));
    // A boolean call is answered with true whatever its arguments are; the others get a default
    // value.
    if (c.returns == android::JavaType::Boolean) return JavaValue(true);
    return JavaValue{};
  }

 private:
  // Held by reference, so the journal must outlive each bridge.
  Strings& journal_;
};

class RecordingBridgeClass : public android::JavaClass {
 public:
  explicit RecordingBridgeClass(Strings& journal) : journal_(journal) {}
  // When set, newInstance() still writes its line but returns null.
  bool refuse = false;
  std::shared_ptr<android::JavaObject> newInstance(android::JavaRuntime&,
                                                   std::span<const JavaValue> args) override {
    std::string text = "new";
    for (const JavaValue& v : args) {
      const auto* o = std::get_if<std::shared_ptr<android::JavaObject>>(&v);
      text += " " + (o && *o ? (*o)->className() : std::string("?"));
    }
    journal_.push_back(text);
    if (refuse) return nullptr;
    return std::make_shared<RecordingBridge>(journal_);
  }
  std::optional<JavaValue> callStatic(const JavaCall& c) override {
    journal_.push_back("static " + describe(c));
    return JavaValue{};
  }

 private:
  Strings& journal_;
};

class AndroidRecognizerTest : public ::testing::Test {
 protected:
  AndroidRecognizerTest() {
    world.logger().removeStandardErrorSink();
    world.application().setPlatform(engine::RuntimePlatform::Android);
    auto& permissions = world.service<android::Permissions>();
    permissions.setGranted(android::kRecordAudio, true);
    permissions.setGranted(android::kWriteExternalStorage, true);
    // Registered before the first step, which is when the instance is asked for.
    world.service<android::JavaRuntime>().registerClass(std::string(kRecognizerBridgeClass),
                                                        bridgeClass);
    engine::SceneObject& logObject = world.createObject("Log");
    logObject.addComponent<engine::Text>();
    log = &logObject.addComponent<Log>();
    // Setup waits for the first world.step(), so a test can still change the keyword, the
    // threshold or the bridge class before it.
    voice = &world.createObject("Voice").addComponent<Parlomir>();
    voice->log = *log;
    // Four words in three grammars; the counts and the order expected below depend on this list.
    voice->grammarStructs = {{"chakra", {"lamb plum"}}, {"second", {"home"}}, {"third", {"rom"}}};
    voice->InitResult.addListener([this](bool ok) { inits.push_back(ok); });
    voice->RecognitionResult.addListener([this](const std::string& s) { delivered.push_back(s); });
  }

  // The recognizer class answers the way it does: by a message to the host's object.
  void answer(const std::string& method, const std::string& text) {
    // "Voice" is the name of the scene object created above, which the bridge is also given as its
    // receiver. A frame runs before returning, so tests can check the effects at once.
    world.service<android::SceneMessages>().send("Voice", method, text);
    world.step(kFrame);
  }
  // Leaves the journal empty, so the next take() returns only the calls made since.
  Strings take() { return std::exchange(journal, {}); }
  bool logged(const std::string& line) const {
    // The "] " before and the line break after keep a longer line with the same words from
    // matching.
    return log->text().find("] " + line + "\n") != std::string::npos;
  }

  // Declared before the world, which still calls into them while it is torn down.
  Strings journal;
  std::vector<bool> inits;
  Strings delivered;
  engine::World world{test_support::testPlatform()};
  std::shared_ptr<RecordingBridgeClass> bridgeClass =
      std::make_shared<RecordingBridgeClass>(journal);
  // These point to components held by the world's objects, so the fixture does not delete them.
  Log* log = nullptr;
  Parlomir* voice = nullptr;
};

constexpr const char* kActivity = "org.mindful.player.MindfulPlayerActivity";

// Setup has two stages. The first frame creates the bridge, tells it where to send its messages
// and starts the recognizer setup; the vocabulary follows only after onInitResult. The odd
// spellings in the method names are compared letter by letter.
TEST_F(AndroidRecognizerTest, SetsTheBridgeUpAndHandsItTheWordsAfterItsInitResult) {
  voice->keyword = "bom";
  world.step(kFrame);
  EXPECT_EQ(take(),
            (Strings{
                std::string("new ") + kActivity,
                "static void setRecieverObjectName(String) Voice",
                "static void setLogReceiverMethodName(String) onRecieveLogMess",
                "static void setRecognitionResultRecieverMethod(String) onRecognitionResult",
                "static void setCrashMessageRecieverMethod(String) onError",
                "static void setInitializationCompleteMethod(String) onInitResult",
                "void setBaseGrammarFile(String) chakra",
                "void setThreshold(float) 1e-10",
                "void runRecognizerSetup(String) en_US",
            }));
  answer("onInitResult", "true");
  // All words go first, then the grammars, then the keyword, which is added to the dictionary as
  // well: five words, three grammars and one keyword make nine calls.
  EXPECT_EQ(take(), (Strings{
                        "boolean addWordIntoDictionary(String, String) lamb L AE M",
                        "boolean addWordIntoDictionary(String, String) plum P L AH M",
                        "boolean addWordIntoDictionary(String, String) home HH OW M",
                        "boolean addWordIntoDictionary(String, String) rom R AA M",
                        "boolean addWordIntoDictionary(String, String) bom B AA M",
                        "boolean addGrammarString(String, String) chakra "
                        "#JSGF V1.0;grammar commands;public <command> = (lamb plum);",
                        "boolean addGrammarString(String, String) second "
                        "#JSGF V1.0;grammar commands;public <command> = (home);",
                        "boolean addGrammarString(String, String) third "
                        "#JSGF V1.0;grammar commands;public <command> = (rom);",
                        "boolean setKeyword(String) bom",
                    }));
  EXPECT_EQ(inits, (std::vector<bool>{true}));
  EXPECT_TRUE(logged("log:add keyword:bom"));

  voice->onStartListening();
  EXPECT_EQ(take(), (Strings{"void startListening()"}));
  EXPECT_TRUE(logged("log:startListening:True"));
  // Only "home" reaches the listener. Over the two results the search is switched to the first
  // grammar and then to the keyword.
  answer("onRecognitionResult", "bom");
  answer("onRecognitionResult", "home");
  EXPECT_EQ(delivered, (Strings{"home"}));
  EXPECT_EQ(take(), (Strings{"void switchSearch(String) chakra", "boolean setSearchKeyword()"}));
  voice->onStopListening();
  EXPECT_EQ(take(), (Strings{"void stopListening()"}));
}

TEST_F(AndroidRecognizerTest, AFalseInitResultStillHandsTheWordsOverButListeningIsDropped) {
  world.step(kFrame);
  take();
  answer("onInitResult", "false");
  const Strings handed = take();
  // Must hold before going on, as handed[4] is read below.
  ASSERT_EQ(handed.size(), 7u);  // four words and three grammars; no keyword
  EXPECT_EQ(handed[0], "boolean addWordIntoDictionary(String, String) lamb L AE M");
  // rfind() from position 0 tests for a prefix; index 4 is the first call after the four words.
  EXPECT_EQ(handed[4].rfind("boolean addGrammarString(String, String) chakra", 0), 0u);
  EXPECT_EQ(inits, (std::vector<bool>{false}));
  EXPECT_FALSE(voice->speechRecognizer()->initialized());
  voice->onStartListening();
  EXPECT_EQ(take(), Strings{});
  EXPECT_TRUE(logged("log:startListening:False"));
  // The host remembers the request although no Java call was made.
  EXPECT_TRUE(voice->listeningRequested());
}

// The early start is not kept for later: neither the init result nor a second start leads to a
// startListening() call.
TEST_F(AndroidRecognizerTest, AStartBeforeTheInitResultIsDroppedAndNotRepeated) {
  world.step(kFrame);
  take();
  voice->onStartListening();
  EXPECT_EQ(take(), Strings{});
  EXPECT_TRUE(logged("log:startListening:False"));
  answer("onInitResult", "true");
  take();
  voice->onStartListening();  // the host counts itself started already
  EXPECT_EQ(take(), Strings{});
}

// Without an instance the first frame itself reports false, with no message from the Java side.
// Later calls must do nothing, even a result handed straight to the host.
TEST_F(AndroidRecognizerTest, AMissingBridgeFailsInitialisation) {
  bridgeClass->refuse = true;
  world.step(kFrame);
  EXPECT_EQ(take(), (Strings{std::string("new ") + kActivity}));
  EXPECT_TRUE(logged("<color=red>crash:empty java object</color>"));
  EXPECT_EQ(inits, (std::vector<bool>{false}));
  voice->onStartListening();
  voice->onRecognitionResult("lamb");
  EXPECT_EQ(take(), Strings{});
}

TEST_F(AndroidRecognizerTest, ThresholdSettingsAreOnlyWarnedAbout) {
  // Has to exist before the step, during which the warnings are logged.
  engine::LogCapture capture(world.logger());
  voice->keywordThreshold = 1e-20;
  world.step(kFrame);
  EXPECT_TRUE(capture.contains("AndroidSpeechRecognizer. setVadThreshold not implemented yet!"));
  EXPECT_TRUE(
      capture.contains("AndroidSpeechRecognizer. setKeywordThreshold not implemented yet!"));
  const Strings calls = take();
  // The keyword threshold still reaches the bridge, by way of setThreshold().
  EXPECT_NE(std::find(calls.begin(), calls.end(), "void setThreshold(float) 1e-20"), calls.end());
}

TEST(AndroidRecognizerDefaults, TheThresholdStartsAtTheSmallestFloat) {
  engine::World world;
  AndroidSpeechRecognizer recognizer(world);
  // denorm_min() is the smallest positive float, about 1.4e-45; min() would be the smallest normal
  // one, about 1.2e-38.
  EXPECT_EQ(recognizer.threshold(), std::numeric_limits<float>::denorm_min());
}

}  // namespace
}  // namespace voice::test
