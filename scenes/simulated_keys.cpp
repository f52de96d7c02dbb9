/*
 * Turns the tracked head's speed and the start of each hand's pinch into key presses in the
 * world's input feed, each component remembering its last state so that it writes on changes only.
 */
#include "scenes/simulated_keys.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {

namespace {

// A world with no simulated headset counts as scripted too.
bool scripted(engine::World& world) {
  const auto* headset = world.findService<xr::SimulatedHeadset>();
  return headset == nullptr || headset->mode() == xr::SimulatedHeadset::Mode::Timeline;
}

}  // namespace

void WalkKeys::start() {
  if (const engine::Transform* h = head.get()) last_ = h->position();
}

void WalkKeys::update() {
  const engine::Transform* h = head.get();
  const float dt = world().time().deltaTime();
  if (h == nullptr || dt <= 0) return;
  const engine::Vector3 p = h->position();
  const engine::Vector3 moved{p.x - last_.x, 0, p.z - last_.z};
  last_ = p;
  // At the default 0.3 m/s and a 0.02 s frame the head must move over 6 mm. Leaving Timeline mode
  // makes this false, so a held W is let go.
  const bool walking = scripted(world()) && moved.magnitude() / dt > walkingSpeed;
  if (walking != held_) {
    held_ = walking;
    world().service<engine::Input>().feed().setKey(engine::Key::W, walking);
  }
}

void WalkKeys::onDisable() {
  if (held_) world().service<engine::Input>().feed().setKey(engine::Key::W, false);
  held_ = false;
}

void PinchKeys::update() {
  auto& feed = world().service<engine::Input>().feed();
  if (tapped_) {
    feed.setKey(engine::Key::Q, false);
    feed.setKey(engine::Key::E, false);
    tapped_ = false;
  }
  const auto pinching = [](const engine::Ref<xr::Hand>& hand) {
    return hand && hand->getFingerIsPinching(xr::HandFinger::Index);
  };
  const bool l = pinching(left), r = pinching(right);
  if (scripted(world())) {
    if (l && !leftWas_) feed.setKey(engine::Key::Q, true);
    if (r && !rightWas_) feed.setKey(engine::Key::E, true);
    tapped_ = (l && !leftWas_) || (r && !rightWas_);
  }
  // Kept up to date in both modes, so a pinch already held when scripting resumes is no new tap.
  leftWas_ = l;
  rightWas_ = r;
}

}  // namespace scenes
