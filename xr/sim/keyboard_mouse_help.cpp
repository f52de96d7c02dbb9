/*
 * Draws a panel of key hints in the window's top left corner and lets F1 toggle it. lines() builds
 * the text afresh at each call and adds the headset's hint when there is one; onGUI() sizes the
 * panel from the number of lines, then draws them one by one.
 */
#include "xr/sim/keyboard_mouse_help.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/gui.h"
#include "xr/sim/simulated_headset.h"

namespace xr {

namespace {
constexpr float kLineHeight = 18;
constexpr float kWidth = 700;
constexpr int kFontSize = 14;
}  // namespace

std::vector<std::string> KeyboardMouseHelp::lines() const {
  std::vector<std::string> out = {
      "Mouse: look around (click to capture the mouse, Esc to free the cursor)",
      "W A S D: walk",
      "Hold Q / E: lift the left / right hand; it points where you look,",
      "    or, while the cursor is free, at what is under the cursor",
      "Hold 1 / 2: pinch with the left / right hand",
      "Hold the right mouse button: lift both hands and pinch",
      "F1: hide or show this help"};
  const std::string& hint = world().service<SimulatedHeadset>().keyboardHint();
  if (!hint.empty()) out.push_back(hint);
  return out;
}

void KeyboardMouseHelp::update() {
  if (world().service<engine::Input>().getKeyDown(engine::Key::F1)) shown_ = !shown_;
}

void KeyboardMouseHelp::onGUI() {
  if (!shown_) return;
  const std::vector<std::string> text = lines();
  const bool hinted = !world().service<SimulatedHeadset>().keyboardHint().empty();
  engine::GuiStyle panel = engine::Gui::skin(world()).label;
  panel.normal.background = {0, 0, 0, 0.55f};
  // The 12 is padding, six above and six below the text: the seven fixed lines alone give 7 * 18 +
  // 12 = 138.
  const float height = kLineHeight * static_cast<float>(text.size()) + 12;
  // This empty label paints just the background, and comes first so that the text lies on top of
  // it.
  engine::Gui::label(world(), {8, 8, kWidth, height}, "", panel);
  engine::GuiStyle line = engine::Gui::skin(world()).label;
  line.fontSize = kFontSize;
  line.clipping = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The scene's hint stands out.
    if (hinted && i + 1 == text.size()) line.normal.textColor = {1, 0.9f, 0.5f, 1};
    engine::Gui::label(world(),
                       {16, 14 + kLineHeight * static_cast<float>(i), kWidth - 16, kLineHeight},
                       text[i], line);
  }
}

}  // namespace xr
