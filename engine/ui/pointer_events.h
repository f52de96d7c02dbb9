// Makes an object a pointer target: the pointer raises these events on the nearest object, from
// the one its ray hit (a UI graphic, or a collider) up through the ancestors, that carries this
// component enabled. Scene builders bind them to component methods through weak references,
// e.g. onEnter.addListener([g = Ref<GazeToPump>(gaze)] { if (g) g->OnPointerEnter(); }).
// Enter and exit are counted over the pointers: with the gaze and the mouse on one target, the
// target is entered once and left when the last of them leaves.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class PointerEvents : public Component {
 public:
  PointerEvents() = default;
  // Bound listeners are copied (their weak references remapped into the copy); the copy is not
  // hovered.
  PointerEvents(const PointerEvents& other);

  Event<> onEnter;
  Event<> onExit;
  Event<> onClick;

  // Some pointer is on it.
  bool isHovered() const { return hovers_ > 0; }

 protected:
  // The pointer runs from the first target on.
  void awake() override;

 private:
  friend class Pointer;
  int hovers_ = 0;
};

}  // namespace engine
