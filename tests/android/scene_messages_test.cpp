// Messages from the Java side to named scene objects, delivered on the main thread.
#include "android/scene_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"

namespace android {
namespace {

using Strings = std::vector<std::string>;
using test_support::kFrame;

// Notes the messages its object receives.
class Receiver : public engine::Component {
 public:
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
  test_support::QuietLog capture(world.logger());
  auto& receiver = world.createObject("Target").addComponent<Receiver>();
  auto& messages = world.service<SceneMessages>();
  std::thread javaThread([&] {
    for (int i = 0; i < 100; ++i) messages.send("Target", "onResult", std::to_string(i));
  });
  javaThread.join();
  messages.send("Target", "unknownMethod", "x");  // no handler: no error
  messages.send("Nobody", "onResult", "lost");
  messages.send("Target", "onResult", "echo");
  EXPECT_TRUE(receiver.got.empty());
  world.step(kFrame);
  ASSERT_EQ(receiver.got.size(), 101u);
  EXPECT_EQ(receiver.got[99], "99");
  EXPECT_EQ(receiver.got.back(), "echo");
  EXPECT_TRUE(capture.contains("Message 'onResult' for the missing object 'Nobody' dropped"));
  world.step(kFrame);
  EXPECT_EQ(receiver.got.back(), "echoed");
}

}  // namespace
}  // namespace android
