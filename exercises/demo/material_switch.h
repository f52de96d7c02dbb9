// Switches the scene's sky between materials from the keyboard: Q goes to the previous one and E
// to the next, both wrapping around; Q and E in one frame are applied in that order.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"

class MaterialSwitch : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Material>> materials;
  int currentMatIndex = 0;

 protected:
  void update() override;

 private:
  void updateSky();
};
