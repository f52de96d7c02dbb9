/*
 * Turns recognized speech into rotation: a result picks a direction, which stays in rotateTo, and
 * update() keeps turning the object by it until another result changes it.
 */
#include "voice/samples/controller.h"

#include "engine/core/transform.h"

namespace voice {

using engine::Vector3;

void Controller::onReceiveRecognitionResult(const std::string& result) {
  // The table refers to the public phrase strings, so an edited phrase counts from the next result
  // on.
  const struct {
    const std::string& phrase;
    Around direction;
  } commands[] = {{CmdRotateUp, Around::up},
                  {CmdRotateDown, Around::down},
                  {CmdRotateToTheLeft, Around::left},
                  {CmdRotateToTheRight, Around::right},
                  {CmdStop, Around::stop}};
  for (const auto& c : commands) {
    // There is no break, so a later row overrides an earlier one: "rotate up stop" ends as stop.
    if (result.find(c.phrase) != std::string::npos) rotateTo = c.direction;
  }
}

void Controller::update() {
  Vector3 axis;
  switch (rotateTo) {
    case Around::up:
      axis = {1, 0, 0};
      break;
    case Around::down:
      axis = {-1, 0, 0};
      break;
    case Around::left:
      axis = {0, 1, 0};
      break;
    case Around::right:
      axis = {0, -1, 0};
      break;
    case Around::stop:
      return;
  }
  // The step is per call and not scaled by time: at 0.5 degrees a full turn takes 720 updates.
  transform().rotate(axis, _speed, engine::Space::Self);
}

const char* toString(Controller::Around around) {
  switch (around) {
    case Controller::Around::stop:
      return "stop";
    case Controller::Around::up:
      return "up";
    case Controller::Around::down:
      return "down";
    case Controller::Around::left:
      return "left";
    case Controller::Around::right:
      return "right";
  }
  return "stop";
}

}  // namespace voice
