/*
 * Shrinks rectangles by their padding and builds the default skin.
 */
#include "engine/ui/gui_style.h"

#include <algorithm>

namespace engine {

// Offsets wider than the rectangle give a size of 0, never a negative one: width 10 with left 6
// and right 6 becomes 0, while x still moves by 6.
Rect RectOffset::remove(const Rect& r) const {
  const auto l = static_cast<float>(left), t = static_cast<float>(top);
  return {r.x + l, r.y + t, std::max(r.width - l - static_cast<float>(right), 0.0f),
          std::max(r.height - t - static_cast<float>(bottom), 0.0f)};
}

GuiSkin GuiSkin::standard() {
  GuiSkin skin;
  const Color text{0.9f, 0.9f, 0.9f, 1.0f};

  // No background is set here, so the clear default stays and labels get no fill.
  GuiStyle& label = skin.label;
  label.name = "label";
  label.normal.textColor = label.hover.textColor = label.active.textColor = text;
  label.padding = {2, 2, 1, 2};
  label.alignment = TextAnchor::UpperLeft;
  label.wordWrap = true;

  GuiStyle& button = skin.button;
  button.name = "button";
  button.normal = {{0.25f, 0.25f, 0.25f, 0.9f}, text};
  button.hover = {{0.35f, 0.35f, 0.35f, 0.9f}, Color::white()};
  button.active = {{0.15f, 0.15f, 0.15f, 0.9f}, Color::white()};
  button.padding = {6, 6, 3, 3};
  button.alignment = TextAnchor::MiddleCenter;
  return skin;
}

}  // namespace engine
