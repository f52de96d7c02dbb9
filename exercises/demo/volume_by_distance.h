// Sets the object's audio source volume from how far along its local z the object stands: silent
// at −0.3, full at 0 and beyond.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class VolumeByDistance : public engine::Component {
 protected:
  void start() override;
  void update() override;

 private:
  engine::Ref<engine::AudioSource> AS;
};
