// The Java bridge (classes and objects by name, calls by name and return type, the missing ones
// logged), runtime permissions and messages from the Java side to named scene objects.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "android/android_java.h"
#include "android/permissions.h"
#include "android/scene_messages.h"
#include "engine/core/world.h"

namespace android {
namespace {

using Strings = std::vector<std::string>;
constexpr float kFrame = 1.0f / 72.0f;

// A Java class with one constructor taking (String, float), a boolean and a void method, and a
// static method that counts its calls.
class Counter : public JavaObject {
 public:
  Counter(std::string label, float step) : label_(std::move(label)), step_(step) {}
  const std::string& className() const override {
    static const std::string name = "test.Counter";
    return name;
  }
  // Tries the methods in turn by name, return type and argument types. An empty optional means no
  // such method, while a void method that ran returns an empty JavaValue, so the two results must
  // stay distinct.
  std::optional<JavaValue> call(const JavaCall& c) override {
    if (c.matches("add", JavaType::Void, {JavaType::Float})) {
      // Each argument is weighted by the step: with step 2, add(1.5) raises the total by 3.
      total_ += c.floatArg(0) * step_;
      return JavaValue{};
    }
    if (c.matches("isOver", JavaType::Boolean, {JavaType::Float}))
      return JavaValue(total_ > c.floatArg(0));
    if (c.matches("label", JavaType::String, {})) return JavaValue(label_);
    return std::nullopt;
  }
  std::optional<JavaValue> getField(std::string_view name) override {
    if (name == "total") return JavaValue(total_);
    return std::nullopt;
  }

 private:
  std::string label_;
  float step_;
  float total_ = 0;
};

class CounterClass : public JavaClass {
 public:
  int created = 0;
  std::shared_ptr<JavaObject> newInstance(JavaRuntime&, std::span<const JavaValue> args) override {
    // The constructor arguments are wrapped as a call named "<init>", so the same matcher and
    // typed getters serve for constructors too; a mismatch yields null and leaves the count as it
    // was.
    const JavaCall ctor{"<init>", JavaType::Void, args};
    if (!ctor.matches("<init>", JavaType::Void, {JavaType::String, JavaType::Float}))
      return nullptr;
    ++created;
    return std::make_shared<Counter>(ctor.string(0), ctor.floatArg(1));
  }
  std::optional<JavaValue> callStatic(const JavaCall& c) override {
    if (c.matches("created", JavaType::Int, {})) return JavaValue(created);
    return std::nullopt;
  }
};

class JavaBridgeTest : public ::testing::Test {
 protected:
  JavaBridgeTest() {
    world.logger().removeStandardErrorSink();
    // The bridge gets the same CounterClass that the fixture holds, so its count covers every
    // Counter made by this name within one test.
    world.service<JavaRuntime>().registerClass("test.Counter", counters);
  }
  engine::World world;
  // Declared after world, whose logger it uses: built after it and destroyed before it.
  engine::LogCapture capture{world.logger()};
  std::shared_ptr<CounterClass> counters = std::make_shared<CounterClass>();
};

TEST_F(JavaBridgeTest, CreatesObjectsByNameAndCallsMethodsByNameAndReturnType) {
  AndroidJavaObject counter(world, "test.Counter", "steps", 2.0f);
  ASSERT_FALSE(counter.isNull());
  counter.call("add", 1.5f);
  // The total is now 1.5 * 2 = 3, so it is over 2.5 but not over 3.5.
  EXPECT_TRUE(counter.call<bool>("isOver", 2.5f));
  EXPECT_FALSE(counter.call<bool>("isOver", 3.5f));
  EXPECT_EQ(counter.call<std::string>("label"), "steps");
  EXPECT_EQ(counter.get<float>("total"), 3.0f);
  EXPECT_EQ(counter.callStatic<int>("created"), 1);
  // Asked through the class instead of the object, the count is still 1: looking up a class makes
  // no new instance.
  EXPECT_EQ(AndroidJavaClass(world, "test.Counter").callStatic<int>("created"), 1);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(JavaBridgeTest, MissingClassesMethodsAndConstructorsAreLoggedAndYieldDefaults) {
  EXPECT_TRUE(AndroidJavaObject(world, "test.Missing").isNull());
  EXPECT_TRUE(capture.contains("java.lang.ClassNotFoundException: test.Missing"));
  EXPECT_TRUE(AndroidJavaObject(world, "test.Counter", 2.0f).isNull());  // no (float) constructor
  EXPECT_TRUE(capture.containsSubstring("no constructor of test.Counter"));

  AndroidJavaObject counter(world, "test.Counter", "c", 1.0f);
  capture.clear();
  // "add" exists, but returns nothing: a boolean "add" is another method.
  EXPECT_FALSE(counter.call<bool>("add", 1.0f));
  EXPECT_TRUE(capture.contains(
      "java.lang.NoSuchMethodError: no method 'boolean add(float)' in test.Counter"));
  // Here the argument type is wrong instead of the return type; add(float) does not accept a
  // String.
  counter.call("add", "text");
  EXPECT_TRUE(capture.contains(
      "java.lang.NoSuchMethodError: no method 'void add(String)' in test.Counter"));
  // Still zero, since neither mismatched call reached the method body.
  EXPECT_EQ(counter.get<float>("total"), 0.0f);

  AndroidJavaObject none;
  none.call("add", 1.0f);  // a null reference
  EXPECT_FALSE(none.call<bool>("isOver", 1.0f));
}

TEST(Permissions, AreAnsweredByTheSimulatedUserAtTheEndOfTheFrame) {
  engine::World world;
  auto& permissions = world.service<Permissions>();
  EXPECT_FALSE(permissions.isGranted(kRecordAudio));
  permissions.request(kRecordAudio);
  // The request alone changes nothing; the answer arrives with the step.
  EXPECT_FALSE(permissions.isGranted(kRecordAudio));
  world.step(kFrame);
  EXPECT_TRUE(permissions.isGranted(kRecordAudio));

  // The new answer applies to the next request; the grant given earlier stays.
  permissions.setUserAnswer(false);
  permissions.request(kWriteExternalStorage);
  world.step(kFrame);
  EXPECT_FALSE(permissions.isGranted(kWriteExternalStorage));
  EXPECT_TRUE(permissions.isGranted(kRecordAudio));
  // Requests are kept in the order made, the refused one included.
  EXPECT_EQ(permissions.requests(),
            (Strings{std::string(kRecordAudio), std::string(kWriteExternalStorage)}));
  // Withdraws the grant at once, with no request and no step between.
  permissions.setGranted(kRecordAudio, false);
  EXPECT_FALSE(permissions.isGranted(kRecordAudio));
}

// Notes the messages its object receives.
class Receiver : public engine::Component {
 public:
  // Registers the handler under the name that senders use; a message with another name finds no
  // handler here.
  Receiver() { onMessage("onResult", &Receiver::onResult); }
  Strings got;
  void onResult(const std::string& s) {
    got.push_back(s);
    // Sent while messages are delivered: waits for the next frame.
    if (s == "echo") world().service<SceneMessages>().send("Target", "onResult", "echoed");
  }
};

TEST(SceneMessagesTest, AreDeliveredToTheNamedObjectOnTheMainThreadInTheNextFrame) {
  engine::World world;
  world.logger().removeStandardErrorSink();
  engine::LogCapture capture(world.logger());
  auto& receiver = world.createObject("Target").addComponent<Receiver>();
  auto& messages = world.service<SceneMessages>();
  std::thread javaThread([&] {
    for (int i = 0; i < 100; ++i) messages.send("Target", "onResult", std::to_string(i));
  });
  // Joining before the next send fixes the order: the numbers 0 to 99 are queued ahead of
  // everything sent below.
  javaThread.join();
  messages.send("Target", "unknownMethod", "x");  // no handler: no error
  messages.send("Nobody", "onResult", "lost");
  messages.send("Target", "onResult", "echo");
  EXPECT_TRUE(receiver.got.empty());
  world.step(kFrame);
  // 100 numbers and "echo" make 101. The messages for the unknown method and the missing object
  // add nothing, and "echoed", sent from within the handler, is not there yet.
  ASSERT_EQ(receiver.got.size(), 101u);
  EXPECT_EQ(receiver.got[99], "99");
  EXPECT_EQ(receiver.got.back(), "echo");
  EXPECT_TRUE(capture.contains("Message 'onResult' for the missing object 'Nobody' dropped"));
  world.step(kFrame);
  EXPECT_EQ(receiver.got.back(), "echoed");
}

}  // namespace
}  // namespace android
