#include "portal/portal_transporter.h"

#include "engine/physics/collider.h"

namespace Quendal::Luminarch {

void PortalTransporter::Initialise() {
  if (!MyCollider) MyCollider = getComponent<engine::Collider>();
}

}  // namespace Quendal::Luminarch
