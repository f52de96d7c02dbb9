// The immediate-mode GUI that components call from their GUI-pass callback (onGUI): labels,
// buttons and repeat buttons at rectangles in GUI coordinates (screen pixels, origin at the top
// left, y down). Each call draws its control into the frame's GUI draw list and answers from the
// input of this frame, so the GUI works the same headless (input from a script or a test) and in a
// window, where the GL back end draws the list over the window's image.
//
// A button is claimed by the left mouse button going down over it; it stays held while the
// mouse button stays down, and only the claimed control reacts until the mouse button is let go.
// Controls are told apart by the order of their calls within a frame's pass.
#pragma once

#include <cstdint>

#include "engine/core/world.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/ui/gui_content.h"
#include "engine/ui/gui_style.h"

namespace engine {

class GuiDrawList;
class Input;
class RenderPipeline;

class Gui {
 public:
  // The mouse button the controls answer to: the left one.
  static constexpr int kMouseButton = 0;

  // The world's GUI state, a service; components use the static calls below.
  explicit Gui(World& world);

  // Draws content in the style (the skin's label style by default); never reacts to the mouse.
  static void label(World& world, const Rect& rect, const GuiContent& content);
  static void label(World& world, const Rect& rect, const GuiContent& content,
                    const GuiStyle& style);
  // True in the pass in which the mouse button is let go over the button that it went down on.
  static bool button(World& world, const Rect& rect, const GuiContent& content);
  static bool button(World& world, const Rect& rect, const GuiContent& content,
                     const GuiStyle& style);
  // True in every pass in which the button is held with the mouse over it, from the pass the
  // mouse button goes down on it (a click shorter than a frame still counts once) to the last pass
  // before the mouse button is let go; false while the mouse is outside it.
  static bool repeatButton(World& world, const Rect& rect, const GuiContent& content);
  static bool repeatButton(World& world, const Rect& rect, const GuiContent& content,
                           const GuiStyle& style);

  // The mouse in GUI coordinates: the input's position (pixels from the bottom left) flipped so
  // that the screen's top row is y = 0, the inverse of how the window feeds it in (with the input
  // feed's screen height, else the render pipeline's screen height).
  static Vector2 mousePosition(World& world);
  // The styles controls take when none is given; changes hold for the following calls.
  static GuiSkin& skin(World& world);

  // The control the mouse button went down on while it stays down, else 0.
  int hotControl() const { return hot_; }

 private:
  struct Control {
    int id;
    bool inside;  // the mouse is over the control's rectangle
  };

  // Starts the frame's pass on the first call of a frame.
  void beginPass();
  Control claim(const Rect& rect);
  void draw(const Rect& rect, const GuiContent& content, const GuiStyle& style, bool hover,
            bool active);
  Vector2 mouse() const;

  World& world_;
  Input& input_;
  RenderPipeline& pipeline_;
  GuiDrawList& drawList_;
  GuiSkin skin_ = GuiSkin::standard();
  std::int64_t passFrame_ = -1;
  int nextId_ = 0;
  int hot_ = 0;
  bool pressTaken_ = false;  // a control already claimed this frame's press
  // This frame's mouse, read once at the start of the pass.
  Vector2 mouse_;
  bool held_ = false, down_ = false, up_ = false;
};

}  // namespace engine
