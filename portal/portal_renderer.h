// Draws the view through a list of portals for every rendering camera tagged "MainCamera" or
// "SpectatorCamera".
#pragma once

#include "engine/core/component.h"

namespace Quendal::Luminarch {

class PortalRenderer : public engine::Component {
 public:
  int recursions = 2;  // portal levels rendered deep; clamped to at most 8 each frame
};

}  // namespace Quendal::Luminarch
