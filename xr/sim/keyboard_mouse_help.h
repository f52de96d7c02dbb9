// The on-screen help of the keyboard-and-mouse user: how to walk, look, lift a hand, point it and
// pinch, and the scene's own hint, over the top left of the window. F1 hides and shows it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace xr {

class KeyboardMouseHelp : public engine::Component {
 public:
  // The help's lines, the scene's hint last when it has one.
  std::vector<std::string> lines() const;
  bool shown() const { return shown_; }

 protected:
  void update() override;
  void onGUI() override;

 private:
  bool shown_ = true;
};

}  // namespace xr
