// Lets a gaze pointer switch the hand pump to its automatic mode while it rests on this object:
// the scene binds the pointer's enter and exit events of the object to these two calls.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

class Shield;

class GazeToPump : public engine::Component {
 public:
  engine::Ref<::Shield> Shield;

  void OnPointerEnter();
  void OnPointerExit();
};
