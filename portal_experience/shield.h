// The hand-pump gesture: both hands raised together above the head, kept level and close, then
// lowered to more than 0.45 m below the head. The depth travelled fills `volume` (0 to 1), at
// most 0.01 a frame, which drives one energy orb and its sound; the first raise spawns the orb
// under the head. In automatic mode (`autoPumpIt`, switched by a gaze) the gesture is skipped.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
}  // namespace engine
class orbController;

class Shield : public engine::Component {
 public:
  enum class shieldPhase : std::int32_t { none = 0, top = 1, side = 2, bottom = 3 };

  engine::Ref<engine::Transform> Camera;  // the head
  float volume = 0;
  int number = 0;                           // completed pumps
  engine::Ref<engine::SceneObject> Prefab;  // the orb template
  engine::Ref<orbController> current;
  engine::Ref<engine::Transform> left;
  engine::Ref<engine::Transform> right;
  bool pumpIt = false;
  bool coherent = false;
  float altimeterShift = 0;
  float avarageHeight = 0;  // relative to the head, positive above it
  float distance = 0;
  shieldPhase phase = shieldPhase::none;
  engine::Ref<engine::AudioSource> AS;
  float previousHeight = 0;  // the lowest mean hand height seen while the hands were level
  bool autoPumpIt = false;
  bool cardBoard = false;
  engine::Ref<engine::SceneObject> PumpAim;  // optional hint, switched off past a full volume

 protected:
  void update() override;

 private:
  void spawnOrb();
  void takeSound();
  // Adds the depth reached below `previousHeight`, at most 0.01.
  void pump(float height);
};
