// Paced breathing: an in-breath of 10 s with its sound and cue, then an out-breath of 16 s with
// another sound and cue, on and on.
#pragma once

#include "engine/core/component.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class BreatheControl : public engine::Component {
 public:
  // Ten units of `time` make one breath phase.
  float time = 0;
  engine::Ref<engine::SceneObject> cold;  // cue of the in-breath
  engine::Ref<engine::SceneObject> heat;  // cue of the out-breath
  engine::Ref<engine::AudioClip> _in;
  engine::Ref<engine::AudioClip> _out;
  engine::Ref<engine::AudioSource> AS;
  int counter = 0;
  int prev_counter = 0;
  bool breathe = false;  // true during an in-breath

  // A cue is shown at its parent's origin and hidden far above it.
  static void show(engine::SceneObject& cue);
  static void hide(engine::SceneObject& cue);

 protected:
  void start() override;
  void update() override;

 private:
  void hideBoth();
};
