// A chakra marker: a particle effect whose brightness and opacity follow `alpha`.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class ParticleSystemRenderer;
}

class ChakraControl : public engine::Component {
 public:
  float alpha = 1;  // applied clamped to 0..1

 protected:
  void update() override;

 private:
  std::vector<engine::ParticleSystemRenderer*> renderers_;  // scratch, refilled each frame
};
