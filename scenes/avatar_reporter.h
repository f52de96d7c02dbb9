// Watches the two avatar rigs and reports what a person would follow: each step of the IK
// avatar's feet (which foot, whether forward or sideways, where it lands), the head-driven
// avatar's walking parameters once a second, the step sound starting and stopping and the IK
// avatar's hands closing and opening. It ends the run a little after the user's timeline ends.
// Optionally writes a per-frame CSV trace.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "exercises/body/head_body_rig.h"
#include "exercises/body/ik_foot_solver.h"
#include "scenes/arc_reporter.h"

namespace scenes {

class AvatarReporter : public ArcReporter {
 public:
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

 protected:
  void start() override;
  void lateUpdate() override;

 private:
  std::string traceHeader() const override;
  void writeTraceRow(std::ostream& out) const override;
  void reportFinal() override;
  void watchFoot(const IKFootSolver* foot, const char* name, bool& wasMoving);
  void watchHand(const char* parameter, const char* closes, const char* opens, bool& closed);

  double nextWalkingReport_ = 0;
  double endAt_ = -1;
  bool leftMoving_ = false, rightMoving_ = false;
  bool soundPlaying_ = false;
  bool leftPinch_ = false, leftGrip_ = false, rightPinch_ = false, rightGrip_ = false;
  int leftSteps_ = 0, rightSteps_ = 0;
  bool ended_ = false;
};

}  // namespace scenes
