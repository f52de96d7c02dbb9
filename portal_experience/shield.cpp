/*
 * Measures the hands each frame, runs one step of a phase machine, then clamps `volume` and hands
 * it to the orb. The phases go none, top, side, bottom and back to none, with at most one case
 * handled per frame. `previousHeight` links the frames: just the depth below the lowest point so
 * far counts, so moving up and down again over the same stretch adds nothing.
 */
#include "portal_experience/shield.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "portal_experience/orb_controller.h"

using engine::Vector3;

namespace {
constexpr float kLevelHands = 0.35f;  // largest height difference of level hands
constexpr float kRaised = 0.15f;      // above the head, to start a stroke
constexpr float kClose = 0.2f;        // hands closer than this, to start a stroke
constexpr float kLowered = -0.45f;    // below the head, to finish a stroke
// At this cap, pumping alone needs at least 100 frames to fill the volume from 0 to 1.
constexpr float kMaxPerFrame = 0.01f;
}  // namespace

// Both callers require `number` to be 0, so the orb starts at a scale of 0.8.
void Shield::spawnOrb() {
  engine::SceneObject& orb = world().instantiate(*Prefab);
  current = orb.getComponent<orbController>();
  orb.transform().setLocalScale(Vector3::one() * (0.8f + 0.1f * static_cast<float>(number)));
  current->parent = Camera;
}

void Shield::takeSound() { AS = current->getComponentInChildren<engine::AudioSource>(); }

// Callers check that `height` is below `previousHeight`, which keeps the amount positive. From
// 0.10 to 0.07 the drop is 0.03 but 0.01 is added; the rest is not carried over, as update then
// lowers `previousHeight` to 0.07.
void Shield::pump(float height) { volume += std::min(previousHeight - height, kMaxPerFrame); }

void Shield::update() {
  const Vector3 l = left->position();
  const Vector3 r = right->position();
  altimeterShift = std::abs(l.y - r.y);
  avarageHeight = (l.y + r.y) * 0.5f - Camera->position().y;
  coherent = altimeterShift < kLevelHands;
  distance = (l - r).magnitude();
  const float e = avarageHeight;

  // Done before the switch, so a lost stroke gets its reset in this same frame.
  if (!coherent) phase = shieldPhase::none;

  if (!autoPumpIt) {
    switch (phase) {
      case shieldPhase::none:
        // Until the first pump is done, a stroke that loses its level hands starts over.
        if (current && number == 0) {
          current->ChillOut = true;
          pumpIt = false;
          volume = 0;
          // Far above any real hand height, so the next level frame's minimum takes over the
          // actual height.
          previousHeight = 100;
        }
        if (coherent && e > kRaised && distance < kClose) {
          if (!current && number == 0) {
            spawnOrb();
            previousHeight = e;
            takeSound();
          }
          phase = shieldPhase::top;
        }
        if (engine::AudioSource* sound = AS.get()) sound->setVolume(sound->volume() - 0.005f);
        break;
      case shieldPhase::top:
        if (!current && number == 0) {
          world().logger().info("Instance 2");
          spawnOrb();
          takeSound();
        }
        if (e > 0 && e < previousHeight) pump(e);
        if (e < 0) phase = shieldPhase::side;
        if (AS) AS->setVolume(volume);
        break;
      case shieldPhase::side:
        if (e > kLowered && e < previousHeight) {
          pump(e);
          if (AS) AS->setVolume(volume);
        }
        if (e < kLowered) phase = shieldPhase::bottom;
        break;
      case shieldPhase::bottom:
        phase = shieldPhase::none;
        // Once this is above 0, the none phase no longer clears the volume, and no further orb is
        // spawned.
        ++number;
        break;
    }
  }

  // Must follow the switch: pump needs the earlier low point, and lowering it first would make
  // every drop zero.
  if (coherent) previousHeight = std::min(e, previousHeight);
  if (cardBoard) {
    if (autoPumpIt) {
      if (current) current->transform().setLocalPosition(Vector3::zero());
      volume += 0.001f;
    } else {
      volume -= 0.005f;
    }
  }
  // Has to come before the clamp, after which the volume can no longer exceed 1.
  if (volume > 1 && PumpAim) PumpAim->setActive(false);
  volume = engine::mathf::clamp01(volume);
  if (orbController* orb = current.get()) {
    orb->multiplier = volume;
    if (auto* sound = orb->getComponentInChildren<engine::AudioSource>()) sound->setVolume(volume);
  }
}
