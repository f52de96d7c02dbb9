// The voice-turned controller: which phrase selects which direction (substring, case-sensitive,
// the last of the fixed order winning) and the turn each direction makes.
#include "voice/samples/controller.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/transform.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"

namespace voice::test {
namespace {

using Around = Controller::Around;
using engine::Quaternion;
using engine::Vector3;
using test_support::kFrame;

class ControllerTest : public ::testing::Test {
 protected:
  test_support::QuietWorld world;
  engine::SceneObject& cube = world.createObject("Cube");
  Controller& controller = cube.addComponent<Controller>();
};

TEST_F(ControllerTest, ThePhraseTheResultHoldsSelectsTheDirection) {
  const struct {
    const char* result;
    Around before;
    Around after;
  } cases[] = {
      {"rotate up", Around::stop, Around::up},
      {"rotate down", Around::up, Around::down},
      {"please rotate to the left now", Around::stop, Around::left},
      {"rotate to the right", Around::left, Around::right},
      {"stop", Around::right, Around::stop},
      // Both "rotate up" and "stop": the later test, stop, wins.
      {"rotate up and stop", Around::left, Around::stop},
      // "rotate down" then "rotate to the left" in the order of the tests: left wins, whatever
      // order the words came in.
      {"rotate to the left rotate down", Around::stop, Around::left},
      // Case-sensitive: nothing is found and the direction stays.
      {"Rotate up", Around::down, Around::down},
      {"STOP", Around::up, Around::up},
      {"", Around::right, Around::right},
      {"rotate", Around::left, Around::left},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // Reach the state before through the controller's own commands.
    controller.onReceiveRecognitionResult(c.before == Around::stop   ? controller.CmdStop
                                          : c.before == Around::up   ? controller.CmdRotateUp
                                          : c.before == Around::down ? controller.CmdRotateDown
                                          : c.before == Around::left
                                              ? controller.CmdRotateToTheLeft
                                              : controller.CmdRotateToTheRight);
    ASSERT_EQ(controller.direction(), c.before);
    controller.onReceiveRecognitionResult(c.result);
    EXPECT_EQ(controller.direction(), c.after);
  }
}

TEST_F(ControllerTest, ChangedPhrasesAreTheOnesListenedFor) {
  controller.CmdRotateUp = "lift";
  controller.onReceiveRecognitionResult("rotate up");
  EXPECT_EQ(controller.direction(), Around::stop);
  controller.onReceiveRecognitionResult("lift it");
  EXPECT_EQ(controller.direction(), Around::up);
}

TEST_F(ControllerTest, EachDirectionTurnsHalfADegreeAFrameAboutItsOwnAxis) {
  // Turned and tilted, so "own axis" differs from the world's.
  const Quaternion start = Quaternion::euler(20, 30, 0);
  const struct {
    const char* phrase;
    Vector3 axis;
  } cases[] = {{"rotate up", {1, 0, 0}},
               {"rotate down", {-1, 0, 0}},
               {"rotate to the left", {0, 1, 0}},
               {"rotate to the right", {0, -1, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phrase);
    cube.transform().setLocalRotation(start);
    controller.onReceiveRecognitionResult(c.phrase);
    test_support::stepFrames(world, 10);
    const Quaternion expected = start * Quaternion::angleAxis(5, c.axis);
    EXPECT_LT(Quaternion::angle(cube.transform().localRotation(), expected), 0.01f);
  }
  // Until a stop arrives; then it holds still.
  controller.onReceiveRecognitionResult("stop");
  const Quaternion stopped = cube.transform().localRotation();
  test_support::stepFrames(world, 10);
  EXPECT_EQ(cube.transform().localRotation(), stopped);
}

}  // namespace
}  // namespace voice::test
