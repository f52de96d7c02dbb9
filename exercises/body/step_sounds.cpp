/*
 * Polls the axes every frame and calls play only while the source is silent, so a running clip is
 * not started over.
 */
#include "exercises/body/step_sounds.h"

#include "engine/audio/audio_source.h"
#include "engine/input/input.h"

void StepSounds::update() {
  engine::AudioSource* source = getComponent<engine::AudioSource>();
  if (source == nullptr) return;
  const engine::Input& input = world().service<engine::Input>();
  if (input.getAxis("Horizontal") == 0 && input.getAxis("Vertical") == 0) {
    source->stop();
  } else if (!source->isPlaying()) {
    source->play();
  }
}
