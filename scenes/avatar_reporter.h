// Watches the two avatar rigs and reports what a person would follow: each step of the IK
// avatar's feet (which foot, whether forward or sideways, where it lands), the head-driven
// avatar's walking parameters once a second, the step sound starting and stopping and the IK
// avatar's hands closing and opening. It ends the run a little after the user's timeline ends.
// Optionally writes a per-frame CSV trace.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "exercises/body/head_body_rig.h"
#include "exercises/body/ik_foot_solver.h"

namespace scenes {

class AvatarReporter : public engine::Component {
 public:
  struct Line {
    double time;  // game time, seconds
    std::string text;
  };

  engine::Ref<IKFootSolver> leftFoot;
  engine::Ref<IKFootSolver> rightFoot;
  engine::Ref<engine::Animator> walker;  // the head-driven avatar's
  engine::Ref<HeadBodyRig> headRig;
  engine::Ref<engine::Transform> ikBody;
  engine::Ref<engine::Animator> hands;  // the IK avatar's, with the hand pose parameters
  engine::Ref<engine::AudioSource> stepSound;
  double interval = 1.0;  // seconds between walking reports
  // Seconds after the user's timeline ends at which the run ends.
  double linger = 1.5;

  const std::vector<Line>& lines() const { return lines_; }
  // Lines that start with `prefix`.
  std::vector<const Line*> find(const std::string& prefix) const;

 protected:
  void awake() override;
  void start() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  void report(std::string text);
  void watchFoot(const IKFootSolver* foot, const char* name, bool& wasMoving);
  void watchHand(const char* parameter, const char* closes, const char* opens, bool& closed);
  void writeTraceRow();

  std::vector<Line> lines_;
  std::shared_ptr<std::ofstream> trace_;
  decltype(std::declval<engine::Event<>&>().addListener({})) finished_{};
  double nextWalkingReport_ = 0;
  double endAt_ = -1;
  bool leftMoving_ = false, rightMoving_ = false;
  bool soundPlaying_ = false;
  bool leftPinch_ = false, leftGrip_ = false, rightPinch_ = false, rightGrip_ = false;
  int leftSteps_ = 0, rightSteps_ = 0;
  bool ended_ = false;
};

}  // namespace scenes
