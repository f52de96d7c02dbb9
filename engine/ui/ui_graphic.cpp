/*
 * Copies a graphic's colour and pointer setting, leaving the copy's rectangle and canvas at their
 * defaults until a layout fills them in.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

UiGraphic::UiGraphic(const UiGraphic& other)
    : Component(other), color_(other.color_), raycastTarget_(other.raycastTarget_) {}

Canvas* UiGraphic::canvas() const { return canvas_.get(); }

RectTransform* UiGraphic::rectTransform() const { return getComponent<RectTransform>(); }

}  // namespace engine
