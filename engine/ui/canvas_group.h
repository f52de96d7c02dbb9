// Fades and blocks a UI subtree as one: its alpha multiplies the alpha of every graphic on its
// object and below it (nested groups multiply together), and with blocksRaycasts off the
// pointer passes through them.
#pragma once

#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  CanvasGroup() = default;
  CanvasGroup(const CanvasGroup& other) = default;

  float alpha() const { return alpha_; }
  // Kept within 0..1 (not-a-number reads as 0).
  void setAlpha(float alpha);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

 private:
  float alpha_ = 1.0f;
  bool blocksRaycasts_ = true;
};

}  // namespace engine
