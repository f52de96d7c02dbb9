// Turns the visiting creature's body towards the user: the body and its chakra lights turn about
// the vertical through the creature's centre, so its face and lights are seen wherever it flies.
// The creature's own object (its rigid body) is never turned.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {
class Transform;
}

namespace scenes {

class CreatureFacing : public engine::Component {
 public:
  // Turned as a whole.
  engine::Ref<engine::Transform> body;
  // Kept at their place on the front, turned with the body.
  struct Light {
    engine::Ref<engine::Transform> transform;
    engine::Vector3 localPosition;  // facing −z, the creature's front before it turns
  };
  std::vector<Light> lights;

 protected:
  void lateUpdate() override;
};

}  // namespace scenes
