// The marker a portalable object puts on the transform it moves: it points back at that
// portalable object, and portalable objects count these markers in their parent chains to find
// out whether they are nested inside another one.
#pragma once

#include "engine/core/component.h"

namespace Quendal::Luminarch {

class PortalableObject;

class TransformTargetOfPortalableObject : public engine::Component {
 public:
  engine::Ref<Quendal::Luminarch::PortalableObject> PortalableObject;
};

}  // namespace Quendal::Luminarch
