/*
 * The map is linear, so z = −0.15 gives 0.5; results outside 0 … 1 are passed on unclamped.
 */
#include "exercises/demo/volume_by_distance.h"

#include "engine/core/transform.h"

void VolumeByDistance::start() { AS = getComponent<engine::AudioSource>(); }

void VolumeByDistance::update() {
  if (engine::AudioSource* source = AS.get()) {
    source->setVolume((transform().localPosition().z + 0.3f) / 0.3f);
  }
}
