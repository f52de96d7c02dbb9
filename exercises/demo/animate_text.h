// Pulses a text's outline: its width runs as a triangle wave between 0 and `range`, rising and
// falling at `speed` width units per second (0.5 s a period with the defaults).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_text.h"

class AnimateText : public engine::Component {
 public:
  engine::Ref<engine::UiText> myTextMeshPro;  // none: the text on this object
  float speed = 0.2f;
  float range = 0.05f;

  // Sets the outline width of the text, when there is one.
  void SetOutlineThickness(float thickness);

 protected:
  void start() override;
  void update() override;
};
