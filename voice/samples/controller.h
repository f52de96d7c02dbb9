// A voice-turned object: each recognized phrase is searched for the five command phrases, and the
// object turns half a degree a frame about one of its own axes in the direction the last one found
// names (up, down, left, right) until a phrase with "stop" arrives. A scene binds
// `onReceiveRecognitionResult` to the voice component's recognition event.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace voice {

class Controller : public engine::Component {
 public:
  enum class Around { stop = 0, up = 1, down = 2, left = 3, right = 4 };

  std::string CmdRotateToTheLeft = "rotate to the left";
  std::string CmdRotateToTheRight = "rotate to the right";
  std::string CmdRotateUp = "rotate up";
  std::string CmdRotateDown = "rotate down";
  std::string CmdStop = "stop";

  // Case-sensitive substring tests in the order up, down, left, right, stop: the last phrase of
  // that order the result holds wins; a result holding none changes nothing.
  void onReceiveRecognitionResult(const std::string& result);

  // The current direction.
  Around direction() const { return rotateTo; }

 protected:
  void update() override;

 private:
  Around rotateTo = Around::stop;
  float _speed = 0.5f;  // degrees per frame
};

const char* toString(Controller::Around around);

}  // namespace voice
