/*
 * Accumulated time is cut into blocks of ten units, and each new block swaps clip, volume and cue:
 * odd blocks breathe in, even ones out. Block 0 matches the initial prev_counter, so nothing
 * sounds or shows until the first boundary, 16 s in, because breathe starts false.
 */
#include "exercises/breathe_control.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace {
const engine::Vector3 kHidden{0, 10000, 0};
}  // namespace

void BreatheControl::show(engine::SceneObject& cue) {
  cue.transform().setLocalPosition(engine::Vector3::zero());
}

void BreatheControl::hide(engine::SceneObject& cue) { cue.transform().setLocalPosition(kHidden); }

void BreatheControl::hideBoth() {
  hide(*cold);
  hide(*heat);
}

void BreatheControl::start() {
  AS = getComponent<engine::AudioSource>();
  hideBoth();
}

void BreatheControl::update() {
  const float dt = world().time().deltaTime();
  // The out-breath runs its ten units at 1/1.6 of the clock: 16 s against the in-breath's 10.
  time += breathe ? dt : dt / 1.6f;
  counter = static_cast<int>(std::floor(time / 10));

  const float m = std::fmod(time, 10.0f);
  // The in-breath cue goes after 5 s, the out-breath cue after 8 slowed units, or 12.8 s.
  if (m > 5 && breathe) hideBoth();
  if (m > 8 && !breathe) hideBoth();

  // True once per block, so each clip is started a single time.
  if (counter != prev_counter) {
    prev_counter = counter;
    if (counter % 2 == 1) {
      breathe = true;
      AS->setClip(_in);
      AS->setVolume(0.4f);
      AS->play();
      show(*cold);
    } else {
      breathe = false;
      AS->setClip(_out);
      AS->play();
      AS->setVolume(0.8f);
      show(*heat);
    }
  }
}
