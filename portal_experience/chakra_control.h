// A chakra marker: a particle effect whose brightness and opacity follow `alpha`.
#pragma once

#include "engine/core/component.h"
#include "engine/core/components_in_children.h"

namespace engine {
class ParticleSystemRenderer;
}

class ChakraControl : public engine::Component {
 public:
  float alpha = 1;  // applied clamped to 0..1

 protected:
  void update() override;

 private:
  engine::ComponentsInChildren<engine::ParticleSystemRenderer> renderers_;
};
