/*
 * Feeds raw key and mouse changes into InputFeed, advances the world by a frame, and checks what
 * Input reports for that frame. Changes collect in the feed until the step turns them into held
 * states, one-frame down and up edges, and axis values. Each check therefore has to follow a call
 * to frame, and smoothed axes also depend on the time step passed to it.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

class InputTest : public ::testing::Test {
 protected:
  World world;
  Input& input = world.service<Input>();
  InputFeed& feed = input.feed();
  void frame(float dt = 0.1f) { world.step(dt); }
};

// held is a level that lasts as long as the key is down, while down and up are edges that last a
// single frame.
struct KeyState {
  bool held, down, up;
};

TEST_F(InputTest, KeyGoesDownIsHeldThenGoesUp) {
  const struct {
    const char* what;
    bool feedDown;
    KeyState expect;
  } frames[] = {
      {"press", true, {true, true, false}},
      {"hold", true, {true, false, false}},
      {"release", false, {false, false, true}},
      {"idle", false, {false, false, false}},
  };
  // The rows are consecutive frames of one world, so their order matters: "hold" shows no down
  // edge only because "press" came before it.
  for (const auto& f : frames) {
    feed.setKey(Key::W, f.feedDown);
    frame();
    EXPECT_EQ(input.getKey(Key::W), f.expect.held) << f.what;
    EXPECT_EQ(input.getKeyDown(Key::W), f.expect.down) << f.what;
    EXPECT_EQ(input.getKeyUp(Key::W), f.expect.up) << f.what;
    EXPECT_FALSE(input.getKey(Key::S)) << f.what;
  }
}

TEST_F(InputTest, TapBetweenFramesIsSeenAsDownAndUp) {
  // Both changes arrive before a single step. The final level is up, yet neither edge may be lost,
  // or a quick tap would go unnoticed by the game.
  feed.setKey(Key::Space, true);
  feed.setKey(Key::Space, false);
  frame();
  EXPECT_FALSE(input.getKey(Key::Space));
  EXPECT_TRUE(input.getKeyDown(Key::Space));
  EXPECT_TRUE(input.getKeyUp(Key::Space));
  EXPECT_TRUE(input.getButtonDown("Jump"));
  frame();
  EXPECT_FALSE(input.getKeyDown(Key::Space));
  EXPECT_FALSE(input.getKeyUp(Key::Space));
}

TEST_F(InputTest, MouseButtonsPositionAndDelta) {
  feed.setMouseButton(1, true);
  feed.setMousePosition({120, 40});
  feed.addMouseDelta({10, -4});
  feed.addMouseDelta({5, 0});
  frame();
  EXPECT_TRUE(input.getMouseButtonDown(1));
  EXPECT_TRUE(input.getButton("Fire2"));
  EXPECT_FALSE(input.getMouseButton(0));
  EXPECT_EQ(input.mousePosition(), (Vector3{120, 40, 0}));
  // Deltas within a frame add up to (15, -4), and the axes report a tenth of that: 1.5 and -0.4.
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 1.5f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -0.4f);
  frame();  // the delta belongs to one frame only
  EXPECT_TRUE(input.getMouseButton(1));
  EXPECT_FALSE(input.getMouseButtonDown(1));
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 0.0f);
  EXPECT_FALSE(input.getMouseButton(kMouseButtonCount));  // out of range reads as up
}

TEST_F(InputTest, KeyboardAxisRampsSnapsOnReversalAndFallsBack) {
  feed.setKey(Key::D, true);
  // The axis moves 3 units per second, so each 0.1 s frame adds 0.3. The fourth would reach 1.2
  // and is held at 1. The raw axis skips the ramp.
  const float rising[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
  for (float expected : rising) {
    frame(0.1f);
    EXPECT_NEAR(input.getAxis("Horizontal"), expected, 1e-5f);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
  }
  // Reversal: straight to 0, then on towards -1 within the same frame.
  feed.setKey(Key::D, false);
  feed.setKey(Key::LeftArrow, true);
  frame(0.1f);
  EXPECT_NEAR(input.getAxis("Horizontal"), -0.3f, 1e-5f);
  // Released: back towards 0 at the same rate, no snap.
  feed.setKey(Key::LeftArrow, false);
  // From -0.3, a step of 0.05 s gives back 0.15. The next step could move 0.3, which is more than
  // remains, so it stops at 0 without crossing over.
  frame(0.05f);
  EXPECT_NEAR(input.getAxis("Horizontal"), -0.15f, 1e-5f);
  frame(0.1f);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, OpposingKeysCancelAndVerticalUsesWAndS) {
  feed.setKey(Key::W, true);
  // W and DownArrow belong to the same axis, so +1 and -1 add up to 0.
  feed.setKey(Key::DownArrow, true);
  frame();
  EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), 0.0f);
  feed.setKey(Key::DownArrow, false);
  frame();
  EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), 1.0f);
  EXPECT_GT(input.getAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, UnknownAxisLogsOnceAndReadsZero) {
  world.logger().removeStandardErrorSink();
  LogCapture capture(world.logger());
  EXPECT_FLOAT_EQ(input.getAxis("Throttle"), 0.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Throttle"), 0.0f);
  EXPECT_FALSE(input.getButton("Throttle"));
  // Two axis reads give one message, and the button of the same name is reported separately with
  // its own text.
  EXPECT_EQ(capture.count("Input axis \"Throttle\" is not set up"), 1);
  EXPECT_EQ(capture.count("Input button \"Throttle\" is not set up"), 1);
}

}  // namespace
}  // namespace engine::test
