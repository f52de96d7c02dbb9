// How an immediate-mode GUI control looks: a fill and a text colour for each of its states,
// padding, and where its content sits. A skin holds the styles controls take by default.
#pragma once

#include <string>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/text.h"

namespace engine {

// Space kept free inside a rectangle, in pixels.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;

  // The rectangle shrunk by the offsets (GUI pixels, y down).
  Rect remove(const Rect& r) const;
};

struct GuiStyleState {
  Color background = Color::clear();  // filled behind the content; clear draws nothing
  Color textColor = Color::white();
};

struct GuiStyle {
  std::string name;
  GuiStyleState normal;  // the mouse elsewhere
  GuiStyleState hover;   // the mouse over the control, no other control held
  GuiStyleState active;  // held down with the mouse over it
  RectOffset padding;    // between the rectangle and its content
  int fontSize = 0;      // pixels; 0 is the back end's default size
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
  bool clipping = true;  // content is cut off at the rectangle
};

struct GuiSkin {
  GuiStyle label;   // text or an image with nothing behind it
  GuiStyle button;  // buttons and repeat buttons

  // The skin every world starts with: light text, grey buttons that lighten under the mouse.
  static GuiSkin standard();
};

}  // namespace engine
