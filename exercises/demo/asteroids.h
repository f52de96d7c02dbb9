// Rocks thrown at the user: 25 seconds after its first frame the component starts throwing, one
// rock every 13 to 17 seconds for as long as it lives. Each rock is a copy of the template, put at
// a random point within 100 m of the world origin and pushed toward the component's object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"

class Asteroids : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> prefab;  // a rock with a rigid body

  bool throwing() const { return init; }

 protected:
  void update() override;

 private:
  // Waits `ping` seconds, throws one rock and starts itself again.
  engine::Sequence Fire(float ping);
  float nextWait();

  float t = 0;
  bool init = false;
};
