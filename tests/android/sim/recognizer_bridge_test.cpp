// The recognizer class stand-in: made with the activity only, set up in the background for a
// language, answering by messages to the scene object and methods the host named.
#include "android/sim/recognizer_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/android_java.h"
#include "engine/core/world.h"
#include "tests/support/test_platform.h"

namespace android {
namespace {

using Strings = std::vector<std::string>;
constexpr float kFrame = 1.0f / 72.0f;

// Collects what the recognizer class sends to the "Voice" object.
class Host : public engine::Component {
 public:
  Host() {
    onMessage("initDone", &Host::onInit);
    onMessage("failed", &Host::onFailure);
    onMessage("log", &Host::onLog);
  }
  Strings inits, failures, logs;
  void onInit(const std::string& s) { inits.push_back(s); }
  void onFailure(const std::string& s) { failures.push_back(s); }
  void onLog(const std::string& s) { logs.push_back(s); }
};

class RecognizerBridgeTest : public ::testing::Test {
 protected:
  RecognizerBridgeTest() {
    world.logger().removeStandardErrorSink();
    AndroidJavaClass bridge(world, std::string(kRecognizerBridgeClass));
    bridge.callStatic("setRecieverObjectName", "Voice");
    bridge.callStatic("setLogReceiverMethodName", "log");
    bridge.callStatic("setRecognitionResultRecieverMethod", "result");
    bridge.callStatic("setCrashMessageRecieverMethod", "failed");
    bridge.callStatic("setInitializationCompleteMethod", "initDone");
  }
  engine::World world{test_support::testPlatform()};
  Host& host = world.createObject("Voice").addComponent<Host>();
};

TEST_F(RecognizerBridgeTest, IsMadeWithTheActivityOnly) {
  EXPECT_TRUE(AndroidJavaObject(world, kRecognizerBridgeClass, "no activity").isNull());
  EXPECT_TRUE(AndroidJavaObject(world, kRecognizerBridgeClass).isNull());
  EXPECT_FALSE(AndroidJavaObject(world, kRecognizerBridgeClass, currentActivity(world)).isNull());
}

TEST_F(RecognizerBridgeTest, SetsItselfUpInTheBackgroundAndAnswersByMessage) {
  AndroidJavaObject recognizer(world, kRecognizerBridgeClass, currentActivity(world));
  recognizer.call("setBaseGrammarFile", "chakra");
  recognizer.call("setThreshold", 1e-10f);
  recognizer.call("runRecognizerSetup", "en_US");
  EXPECT_TRUE(host.inits.empty());  // the answer is not given within the call
  world.step(kFrame);               // set up in the frame's Java work, answered in the same frame
  EXPECT_EQ(host.inits, (Strings{"true"}));
  EXPECT_TRUE(recognizer.call<bool>("addWordIntoDictionary", "lamb", "L AE M"));
  EXPECT_FALSE(recognizer.call<bool>("addWordIntoDictionary", "", ""));
  EXPECT_TRUE(recognizer.call<bool>("addGrammarString", "chakra",
                                    "#JSGF V1.0;grammar commands;public <command> = (lamb);"));
  EXPECT_FALSE(recognizer.call<bool>("setSearchKeyword"));  // no keyword set
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(RecognizerBridgeTest, ALanguageWithoutAModelFails) {
  AndroidJavaObject recognizer(world, kRecognizerBridgeClass, currentActivity(world));
  recognizer.call("runRecognizerSetup", "de_DE");
  world.step(kFrame);
  EXPECT_EQ(host.inits, (Strings{"false"}));
  EXPECT_EQ(host.failures, (Strings{"no acoustic model for de_DE"}));
  recognizer.call("startListening");  // no search to listen with, and no microphone
  world.step(kFrame);
  EXPECT_EQ(host.failures.size(), 2u);
}

}  // namespace
}  // namespace android
