#include "engine/ui/ui_graphic.h"

namespace engine {

UiGraphic::UiGraphic(const UiGraphic& other)
    : Component(other), color_(other.color_), raycastTarget_(other.raycastTarget_) {}

}  // namespace engine
