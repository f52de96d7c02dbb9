/*
 * Watches the avatar in lateUpdate and turns changes into timeline lines: steps, hand poses and
 * step sound are reported when their state flips, walking at a fixed interval. Each watcher
 * compares the present state with a flag kept from the frame before. The CSV row is written after
 * the watchers, and the end test comes last, so the closing frame is still reported and traced.
 */
#include "scenes/avatar_reporter.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/core/world.h"
#include "scenes/run_report.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {

namespace {

double yawOf(const engine::Transform& t) { return static_cast<double>(t.eulerAngles().y); }

// Two decimals without a sign on nothing ("-0.00").
double tidy(float v) { return std::fabs(v) < 0.005f ? 0.0 : static_cast<double>(v); }

// Whole degrees in 0 … 359.
double wholeDegrees(double yaw) { return std::fmod(std::round(yaw) + 360.0, 360.0); }

// Small values lose their sign: x = -0.003 prints as 0.00.
std::string where(const engine::Vector3& p) {
  return formatLine("(%.2f, %.2f, %.2f)", tidy(p.x), tidy(p.y), tidy(p.z));
}

}  // namespace

// `ended_` is set before the run is ended in lateUpdate, so this line appears only when the run
// finishes earlier.
void AvatarReporter::reportFinal() {
  if (!ended_) report("run stopped before the walk-through ended");
}

// These 21 columns must match, in order, the time written by trace plus the 20 values of
// writeTraceRow.
std::string AvatarReporter::traceHeader() const {
  return "time,head_body_x,head_body_z,head_body_yaw,is_walking,x,y,ik_body_x,ik_body_z,"
         "ik_body_yaw,left_foot_x,left_foot_y,left_foot_z,right_foot_x,right_foot_y,"
         "right_foot_z,step_sound,left_pinch,left_grip,right_pinch,right_grip";
}

void AvatarReporter::start() {
  const double now = world().time().timeAsDouble();
  // Due at once, so the first lateUpdate with a walker already reports.
  nextWalkingReport_ = now;
  // The user the run plays (the scene's default or the one given to the player), known by now.
  const auto& headset = world().service<xr::SimulatedHeadset>();
  if (headset.mode() == xr::SimulatedHeadset::Mode::Timeline) {
    // Game time at which the timeline runs out, plus `linger`. At game time 2 with the timeline at
    // 2 of 60 s, that is 60 plus `linger`. In other modes no end is computed here.
    endAt_ = now + headset.timeline().duration() - headset.timelineTime() + linger;
  }
}

// Reports just the frame in which a step begins; `wasMoving` belongs to the caller, one flag per
// foot. The first letter of `name` picks the counter, so the left foot's name must start with "l".
void AvatarReporter::watchFoot(const IKFootSolver* foot, const char* name, bool& wasMoving) {
  if (foot == nullptr) return;
  const bool moving = foot->IsMoving();
  if (moving && !wasMoving) {
    (name[0] == 'l' ? leftSteps_ : rightSteps_) += 1;
    report(
        formatLine("%s foot steps %s to ", name, foot->isMovingForward ? "forward" : "sideways") +
        where(foot->stepTarget()));
  }
  wasMoving = moving;
}

// A value above 0.5 counts as closed, and exactly 0.5 as open. With no animator the stored state
// is left as it was.
void AvatarReporter::watchHand(const char* parameter, const char* closes, const char* opens,
                               bool& closed) {
  const engine::Animator* a = hands.get();
  if (a == nullptr) return;
  const bool now = a->getFloat(parameter) > 0.5f;
  if (now != closed) report(now ? closes : opens);
  closed = now;
}

void AvatarReporter::lateUpdate() {
  if (ended_) return;
  const double now = world().time().timeAsDouble();
  watchFoot(leftFoot.get(), "left", leftMoving_);
  watchFoot(rightFoot.get(), "right", rightMoving_);
  watchHand("Left Pinch", "left hand pinches", "left hand lets go of its pinch", leftPinch_);
  watchHand("Left Grip", "left hand grips", "left hand opens", leftGrip_);
  watchHand("Right Pinch", "right hand pinches", "right hand lets go of its pinch", rightPinch_);
  watchHand("Right Grip", "right hand grips", "right hand opens", rightGrip_);

  if (const engine::AudioSource* sound = stepSound.get()) {
    if (sound->isPlaying() != soundPlaying_) {
      soundPlaying_ = sound->isPlaying();
      report(soundPlaying_ ? "step sound starts" : "step sound stops");
    }
  }

  // The tiny tolerance lets a frame count whose summed time falls a rounding error short of the
  // due time.
  if (const engine::Animator* a = walker.get(); a && now + 1e-9 >= nextWalkingReport_) {
    // Adds to the due time rather than to `now`, so late frames do not shift the rhythm of later
    // reports.
    nextWalkingReport_ += interval;
    std::string text =
        formatLine("walking: isWalking %s, x %.2f, y %.2f", a->getBool("isWalking") ? "yes" : "no",
                   tidy(a->getFloat("x")), tidy(a->getFloat("y")));
    if (const HeadBodyRig* rig = headRig.get()) {
      const engine::Vector3 p = rig->transform().position();
      text += formatLine("; head-driven body at (%.2f, %.2f) facing %.0f deg", tidy(p.x), tidy(p.z),
                         wholeDegrees(yawOf(rig->transform())));
    }
    report(std::move(text));
  }

  // Comes before the end test so that the last row is in the stream when endRun flushes it.
  trace();

  if (endAt_ >= 0 && now + 1e-9 >= endAt_) {
    // Set first: it keeps reportFinal silent and makes later lateUpdates return at once.
    ended_ = true;
    report(formatLine("walk-through over: %d steps (%d left, %d right)", leftSteps_ + rightSteps_,
                      leftSteps_, rightSteps_));
    endRun();
  }
}

// Missing objects write zeros instead of being left out, so each row keeps the same number of
// columns. Values go out without the tidying used for the timeline.
void AvatarReporter::writeTraceRow(std::ostream& out) const {
  const engine::Animator* a = walker.get();
  const engine::Animator* h = hands.get();
  const engine::Vector3 body = headRig ? headRig->transform().position() : engine::Vector3::zero();
  const engine::Vector3 ik = ikBody ? ikBody->position() : engine::Vector3::zero();
  const engine::Vector3 lf = leftFoot ? leftFoot->transform().position() : engine::Vector3::zero();
  const engine::Vector3 rf =
      rightFoot ? rightFoot->transform().position() : engine::Vector3::zero();
  const auto f = [](float v) { return static_cast<double>(v); };
  const auto param = [h, &f](const char* name) { return h ? f(h->getFloat(name)) : 0.0; };
  // Starts with a comma because trace has already written the time; the comma at the end of the
  // first part joins it to the second. Each part has its own 511-character limit.
  out << formatLine(",%.3f,%.3f,%.1f,%d,%.3f,%.3f,%.3f,%.3f,%.1f,", f(body.x), f(body.z),
                    headRig ? yawOf(headRig->transform()) : 0.0,
                    a && a->getBool("isWalking") ? 1 : 0, a ? f(a->getFloat("x")) : 0.0,
                    a ? f(a->getFloat("y")) : 0.0, f(ik.x), f(ik.z), ikBody ? yawOf(*ikBody) : 0.0)
      << formatLine("%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%.2f,%.2f,%.2f,%.2f", f(lf.x), f(lf.y),
                    f(lf.z), f(rf.x), f(rf.y), f(rf.z), stepSound && stepSound->isPlaying() ? 1 : 0,
                    param("Left Pinch"), param("Left Grip"), param("Right Pinch"),
                    param("Right Grip"));
}

}  // namespace scenes
