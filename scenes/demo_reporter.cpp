/*
 * Compares each frame's state with the one remembered from the frame before and reports the
 * differences. start() records the first poses, and lateUpdate() then checks the portals, the
 * player's position and the grounded flag in turn, replacing each remembered value once it has
 * been compared. The same pass writes the trace row and decides whether the run is over.
 */
#include "scenes/demo_reporter.h"

#include <ostream>

#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "exercises/demo/player_controls.h"
#include "exercises/demo/portal.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {

using engine::Vector3;

namespace {

// A teleport moves the player further in one frame than walking or falling could.
constexpr float kTeleportJump = 1.5f;

// Brings an angle from 0..360 to a signed one, so a pitch of 350 is traced as -10; 180 itself
// stays 180.
float signedAngle(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

std::string facing(const engine::Quaternion& rotation) {
  return (rotation * Vector3::forward()).toString();
}

}  // namespace

// Height is ignored. The outer bounds belong to the rooms, while a shared boundary belongs to the
// further room: z = 4 is the gallery and z = 12 the chamber.
std::string DemoReporter::roomOf(const Vector3& p) {
  if (p.x < -4 || p.x > 4 || p.z < -4 || p.z > 20) return "outside";
  if (p.z < 4) return "the hall";
  return p.z < 12 ? "the gallery" : "the chamber";
}

// Needs all three references set. Taking the portals' poses here keeps their waiting places from
// being reported as placements.
void DemoReporter::start() {
  const engine::Transform& t = player->transform();
  lastPosition_ = t.position();
  red_ = {red->transform().position(), red->transform().rotation()};
  blue_ = {blue->transform().position(), blue->transform().rotation()};
  report("player starts at " + lastPosition_.toString() + " in " + roomOf(lastPosition_) +
         ", facing " + facing(t.rotation()));
}

// A move and a turn in the same frame give one line, because both are compared and stored together
// in `last`.
void DemoReporter::watchPortal(const char* name, const Portal& portal, PortalPose& last) {
  const engine::Transform& t = portal.transform();
  const Vector3 p = t.position();
  const engine::Quaternion r = t.rotation();
  if (p == last.position && r == last.rotation) return;
  last = {p, r};
  report(std::string(name) + " portal placed at " + p.toString() + " in " + roomOf(p) +
         ", facing " + facing(r));
}

void DemoReporter::lateUpdate() {
  const double now = world().time().timeAsDouble();
  // The gun moves the portals in the per-frame callbacks, before this one.
  watchPortal("red", *red, red_);
  watchPortal("blue", *blue, blue_);

  const engine::Transform& t = player->transform();
  const Vector3 p = t.position();
  if ((p - lastPosition_).magnitude() > kTeleportJump) {
    ++teleports_;
    lastTeleport_ = now;
    // The portal nearer to where the player stood a frame ago counts as the one entered, so this
    // must run before lastPosition_ is overwritten.
    const bool throughRed = (lastPosition_ - red->transform().position()).sqrMagnitude() <
                            (lastPosition_ - blue->transform().position()).sqrMagnitude();
    report(
        formatLine("player teleported through the %s portal from ", throughRed ? "red" : "blue") +
        lastPosition_.toString() + " in " + roomOf(lastPosition_) + " to " + p.toString() + " in " +
        roomOf(p) + ", now facing " + facing(t.rotation()));
  }
  lastPosition_ = p;

  const auto* controller = player->getComponent<engine::CharacterController>();
  const bool grounded = controller != nullptr && controller->isGrounded();
  // Leaving the ground counts as a jump only while rising; walking off an edge reports nothing
  // until the landing.
  if (grounded_ && !grounded && player->velocity().y > 0) {
    report("player jumps at " + p.toString());
  } else if (!grounded_ && grounded) {
    report("player lands at " + p.toString());
  }
  grounded_ = grounded;

  if (std::ostream* out = traceStream()) {
    // Yaw is read from the player and pitch from its first child, so the camera has to stay the
    // first child. Without a child the pitch is written as 0.
    const engine::Transform* camera = t.childCount() > 0 ? t.getChild(0) : nullptr;
    const Vector3 r = red->transform().position();
    const Vector3 b = blue->transform().position();
    *out << formatLine(
        "%.4f,%.3f,%.3f,%.3f,%.2f,%.2f,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", now,
        static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
        static_cast<double>(t.eulerAngles().y),
        static_cast<double>(camera ? signedAngle(camera->localEulerAngles().x) : 0.0f),
        grounded ? 1 : 0, static_cast<double>(player->velocity().y), static_cast<double>(r.x),
        static_cast<double>(r.y), static_cast<double>(r.z), static_cast<double>(b.x),
        static_cast<double>(b.y), static_cast<double>(b.z));
  }

  const auto& headset = world().service<xr::SimulatedHeadset>();
  const bool scriptOver = headset.timelineTime() >= headset.timeline().duration();
  // Each teleport restarts the wait: with endAfter at 1.5, teleports at 6 s and 9 s end the run no
  // earlier than 10.5 s. Without a teleport this never ends the run.
  if (teleports_ > 0 && scriptOver && now - lastTeleport_ >= endAfter) endRun();
}

// The names must keep the order and number of the 14 values that lateUpdate() writes.
std::string DemoReporter::traceHeader() const {
  return "time,player_x,player_y,player_z,yaw,pitch,grounded,vertical_speed,red_x,red_y,red_z,"
         "blue_x,blue_y,blue_z";
}

}  // namespace scenes
