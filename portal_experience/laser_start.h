// The laser launcher under a tracked hand: creates a laser from a template when switched on and
// removes it a second after it is switched off.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class Camera;
}
class Tarsel_Laser;
class Tarsel_Laser2;

class LaserStart : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> FirePoint;
  engine::Ref<engine::Camera> Cam;  // read by nothing
  float MaxLength = 0;              // read by nothing; the beam has its own
  std::vector<engine::Ref<engine::SceneObject>> Prefabs;
  engine::Ref<engine::SceneObject> RayParticles;
  bool fire = false;

  void Fire(bool f);

  engine::SceneObject* instance() const { return Instance.get(); }

 private:
  int Prefab = 0;
  engine::Ref<engine::SceneObject> Instance;
  engine::Ref<Tarsel_Laser> LaserScript;
  engine::Ref<Tarsel_Laser2> LaserScript2;
  float buttonSaver = 0;  // read by nothing
};
