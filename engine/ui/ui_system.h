// The UI of a world: the enabled canvases, laid out and built into quads in the render step,
// before the render pipeline draws (order 900 < the pipeline's 1000), so what is drawn is what
// this frame's callbacks left. The pointer asks for a layout of its own at the start of a frame,
// so it tests what the user saw. Layout walks each canvas's active subtree once: a rect
// transform places its element in its parent's rectangle (an object without one takes its
// parent's), canvas groups multiply alpha and can stop the pointer, and graphics append their
// quads in hierarchy order, so later siblings draw over earlier ones.
#pragma once

#include <span>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/rect.h"
#include "engine/render/text_layout.h"

namespace engine {

class Canvas;

class UiSystem final : public System {
 public:
  static constexpr int kOrder = 900;

  explicit UiSystem(World& world);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  int order() const override { return kOrder; }
  void render() override;

  // Rectangles and pointer targets of every enabled canvas, without building quads.
  void layout();

  // Enabled canvases, in no particular order.
  std::span<Canvas* const> canvases() const { return canvases_; }
  // Shared by the texts, which keep their own results.
  TextLayout& textLayout() { return textLayout_; }

  // Called by the canvases themselves.
  void add(Canvas& canvas);
  void remove(Canvas& canvas);

 private:
  void layoutCanvas(Canvas& canvas, bool build);
  void visit(Canvas& canvas, const Transform& node, const Rect& parent, float alpha, bool blocks,
             bool build);

  World& world_;
  std::vector<Canvas*> canvases_;
  TextLayout textLayout_;
};

}  // namespace engine
