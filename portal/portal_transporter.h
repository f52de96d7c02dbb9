// The trigger volume of a portal. Only what the rest of the package needs of it is here: the
// trigger collider that the near-plane cover tests against.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Collider;
}

namespace Quendal::Luminarch {

class PortalTransporter : public engine::Component {
 public:
  engine::Ref<engine::Collider> MyCollider;

  // Finds the trigger collider on this object when none is set.
  void Initialise();
};

}  // namespace Quendal::Luminarch
