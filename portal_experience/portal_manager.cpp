/*
 * Drives lasers, surface size and sound from one shared energy value. Each update clamps the
 * shared `_volume`, then copies it into the member `volume`, a working copy that is overwritten
 * every frame. Reaching 1 sets `portal_opened` and starts the chakra coroutine, which runs beside
 * update and steers it through `chakrasActivated` and `readyToClose`.
 */
#include "portal_experience/portal_manager.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "portal/portal_surface.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/laser_start.h"
#include "portal_experience/orb_controller.h"
#include "portal_experience/phased_room_movement.h"
#include "xr/hand.h"

using engine::Vector3;

// Without this reset a second visit would begin with `portal_opened` still true, and update would
// go straight to its open branch.
void PortalManager::awake() {
  Statics& s = statics();
  s._volume = 0;
  volume = 0;
  s.portal_opened = false;
  s.readyToClose = false;
}

// Callers dereference the result directly, so each hand object needs a LaserStart among its
// children.
LaserStart* PortalManager::launcherOf(const engine::Ref<xr::Hand>& hand) {
  auto& launchers = hand == LeftHand ? leftLaunchers_ : rightLaunchers_;
  return launchers.firstOf(hand->sceneObject());
}

bool PortalManager::pinching(const engine::Ref<xr::Hand>& hand) {
  return hand->getFingerIsPinching(xr::HandFinger::Index);
}

// Scale and draw distance shrink together: v = 0.5 gives a scale of 0.6 and a distance of 100.
void PortalManager::sizeSurface(float v) {
  PS->transform().setLocalScale(Vector3::one() * (1.2f * v));
  PS->maxRenderingDistance = 200.0f * v;
}

void PortalManager::update() {
  const float dt = world().time().deltaTime();
  Statics& s = statics();
  // The beams add to the shared value without a limit, so it is brought back to 0..1 before use:
  // 1.001 becomes 1.
  s._volume = engine::mathf::clamp01(s._volume);
  volume = s._volume;

  const Vector3 l = left->position();
  const Vector3 r = right->position();
  altimeterShift = std::abs(l.y - r.y);
  avarageHeight = (l.y + r.y) * 0.5f - Camera->position().y;
  coherent = altimeterShift < 0.35f;
  distance = (l - r).magnitude();

  if (s.portal_opened) {
    Comets->transform().setPosition(PS->transform().position());
    if (s.readyToClose) {
      launcherOf(LeftHand)->Fire(pinching(LeftHand));
      launcherOf(RightHand)->Fire(pinching(RightHand));
      sizeSurface(s._volume);
      if (s._volume < 0.05f) alien->setActive(false);
    } else {
      launcherOf(RightHand)->Fire(false);
      launcherOf(LeftHand)->Fire(false);
    }
    // A full volume fades out in about two seconds, long before the sequence ends.
    if (!chakrasActivated) {
      s._volume -= 0.5f * dt;
      AS->setVolume(s._volume);
    }
    return;
  }

  launcherOf(LeftHand)->Fire(pinching(LeftHand));
  launcherOf(RightHand)->Fire(pinching(RightHand));
  sizeSurface(volume);
  if (volume >= 1) {
    // Set before the sequence starts: later updates return from the open branch and cannot start a
    // second one.
    s.portal_opened = true;
    startSequence(chakrasPump());
  }

  // The tail works on the working copy only: its changes last for this frame's sound and orb.
  if (coherent) previousHeight = std::min(avarageHeight, previousHeight);
  if (cardBoard) {
    if (autoPumpIt) {
      if (orbController* orb = current.get()) orb->transform().setLocalPosition(Vector3::zero());
      volume += 0.001f;
    } else {
      volume -= 0.005f;
    }
  }
  if (volume > 1 && PumpAim) PumpAim->setActive(false);
  volume = engine::mathf::clamp01(volume);
  AS->setVolume(volume);
  if (orbController* orb = current.get()) {
    orb->multiplier = volume;
    if (auto* sound = orb->getComponentInChildren<engine::AudioSource>()) sound->setVolume(volume);
  }
}

// Takes about 230 s: waits of 120 and 10, seven ramps of 10, then 10 and 20. `alien` needs at
// least seven children and `Chakras` seven entries.
engine::Sequence PortalManager::chakrasPump() {
  alien->setActive(true);
  co_await engine::waitSeconds(120);

  PhasedRoomMovement::ChakraPiss(world());
  co_await engine::waitSeconds(10);

  float rampTime = 0;
  for (int i = 0; i < 7; ++i) {
    alien->transform().getChild(i)->sceneObject().setActive(true);
    while (rampTime < 10) {
      rampTime += world().time().deltaTime();
      Chakras[static_cast<std::size_t>(i)]->alpha = rampTime / 10;
      co_await engine::nextFrame();
    }
    rampTime = 0;  // the next marker starts in this same frame
  }
  co_await engine::waitSeconds(10);

  PhasedRoomMovement::Goodbye(world());
  for (int i = 0; i < 7; ++i) {
    alien->transform().getChild(i)->sceneObject().setActive(false);
    Chakras[static_cast<std::size_t>(i)]->transform().getChild(0)->getChild(3)->setLocalScale(
        Vector3::one() * 10.0f);
  }
  // Ends the drain in update, which would otherwise eat the 1 written to `_volume` below.
  chakrasActivated = true;
  if (auto* own = getComponent<engine::AudioSource>()) {
    own->setVolume(1);
    own->setClip(endClip);
    own->play();
  }
  co_await engine::waitSeconds(20);

  Comets->setActive(false);
  Statics& s = statics();
  // Flag and refill are set with no wait between them. With the drained volume left at 0, the next
  // update would size the surface to nothing and switch `alien` off at once.
  s.readyToClose = true;
  s._volume = 1;
}
