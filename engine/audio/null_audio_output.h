// The playback back end of worlds without sound devices: it hears nothing, and sources still
// advance in game time.
#pragma once

#include "engine/audio/audio_output.h"

namespace engine {

class NullAudioOutput final : public AudioOutput {
 public:
  std::string name() const override { return "null"; }
  int sampleRate() const override { return 0; }
  void submit(std::span<const float> /*stereo*/) override {}
};

}  // namespace engine
