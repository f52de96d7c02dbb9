#include "engine/ui/gui.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/gui_draw_list.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// 0, 1, 2 for the left, centre and right column (or the upper, middle and lower row).
int column(TextAnchor a) { return static_cast<int>(a) % 3; }
int row(TextAnchor a) { return static_cast<int>(a) / 3; }

// Where a box of `size` sits inside `area` for the anchor.
Vector2 placed(const Rect& area, Vector2 size, TextAnchor anchor) {
  const float fx = 0.5f * static_cast<float>(column(anchor));
  const float fy = 0.5f * static_cast<float>(row(anchor));
  return {area.x + (area.width - size.x) * fx, area.y + (area.height - size.y) * fy};
}

// Nothing is cut off when a style does not clip.
constexpr Rect kNoClip{-1.0e9f, -1.0e9f, 2.0e9f, 2.0e9f};

}  // namespace

Gui::Gui(World& world)
    : world_(world),
      input_(world.service<Input>()),
      pipeline_(world.service<RenderPipeline>()),
      drawList_(world.service<GuiDrawList>()) {}

Vector2 Gui::mouse() const {
  // The window flips its rows with the feed's screen height; without one, the screen's.
  const int fed = input_.feed().screenHeight();
  const int height = fed > 0 ? fed : pipeline_.screenHeight();
  const Vector3 p = input_.mousePosition();
  return {p.x, static_cast<float>(height - 1) - p.y};
}

void Gui::beginPass() {
  const std::int64_t frame = world_.time().frameCount();
  if (frame == passFrame_) return;
  passFrame_ = frame;
  nextId_ = 0;
  pressTaken_ = false;
  drawList_.begin(frame);
  mouse_ = mouse();
  held_ = input_.getMouseButton(kMouseButton);
  down_ = input_.getMouseButtonDown(kMouseButton);
  up_ = input_.getMouseButtonUp(kMouseButton);
  // A new press, or a release in a frame without a pass, lets go of the held control.
  if (down_ || (!held_ && !up_)) hot_ = 0;
}

Gui::Control Gui::claim(const Rect& rect) {
  beginPass();
  const int id = ++nextId_;
  const bool inside = rect.contains(mouse_);
  if (down_ && inside && !pressTaken_) {
    hot_ = id;
    pressTaken_ = true;
  }
  return {id, inside};
}

void Gui::draw(const Rect& rect, const GuiContent& content, const GuiStyle& style, bool hover,
               bool active) {
  const GuiStyleState& state = active ? style.active : hover ? style.hover : style.normal;
  const Rect clip = style.clipping ? rect : kNoClip;
  if (state.background.a > 0.0f) drawList_.addRect(rect, state.background, clip);

  Rect area = style.padding.remove(rect);
  if (Texture* image = content.image;
      image != nullptr && image->width() > 0 && image->height() > 0) {
    // Shrunk to fit the content area with its proportions kept, never enlarged.
    const auto w = static_cast<float>(image->width()), h = static_cast<float>(image->height());
    const float scale = std::min({1.0f, area.width / w, area.height / h});
    const Vector2 size{w * scale, h * scale};
    // Beside a text the image keeps to the left; the text takes the rest.
    const TextAnchor anchor =
        content.text.empty() ? style.alignment : static_cast<TextAnchor>(row(style.alignment) * 3);
    const Vector2 at = placed(area, size, anchor);
    drawList_.addTexture({at.x, at.y, size.x, size.y}, *image, {0.0f, 0.0f, 1.0f, 1.0f},
                         Color::white(), clip);
    if (!content.text.empty()) {
      const float used = at.x + size.x - area.x;
      area.x += used;
      area.width = std::max(area.width - used, 0.0f);
    }
  }
  if (!content.text.empty()) {
    drawList_.addText(area, content.text, state.textColor, style.fontSize, style.alignment,
                      style.wordWrap, clip);
  }
}

void Gui::label(World& world, const Rect& rect, const GuiContent& content) {
  Gui& gui = world.service<Gui>();
  label(world, rect, content, gui.skin_.label);
}

void Gui::label(World& world, const Rect& rect, const GuiContent& content, const GuiStyle& style) {
  Gui& gui = world.service<Gui>();
  gui.beginPass();
  const bool inside = rect.contains(gui.mouse_);
  gui.draw(rect, content, style, inside && gui.hot_ == 0, false);
}

bool Gui::button(World& world, const Rect& rect, const GuiContent& content) {
  Gui& gui = world.service<Gui>();
  return button(world, rect, content, gui.skin_.button);
}

bool Gui::button(World& world, const Rect& rect, const GuiContent& content, const GuiStyle& style) {
  Gui& gui = world.service<Gui>();
  const Control c = gui.claim(rect);
  const bool mine = gui.hot_ == c.id;
  gui.draw(rect, content, style, c.inside && (mine || gui.hot_ == 0),
           mine && c.inside && gui.held_);
  return mine && c.inside && gui.up_;
}

bool Gui::repeatButton(World& world, const Rect& rect, const GuiContent& content) {
  Gui& gui = world.service<Gui>();
  return repeatButton(world, rect, content, gui.skin_.button);
}

bool Gui::repeatButton(World& world, const Rect& rect, const GuiContent& content,
                       const GuiStyle& style) {
  Gui& gui = world.service<Gui>();
  const Control c = gui.claim(rect);
  const bool mine = gui.hot_ == c.id;
  const bool held = mine && c.inside && (gui.held_ || gui.down_);
  gui.draw(rect, content, style, c.inside && (mine || gui.hot_ == 0), held);
  return held;
}

Vector2 Gui::mousePosition(World& world) { return world.service<Gui>().mouse(); }

GuiSkin& Gui::skin(World& world) { return world.service<Gui>().skin_; }

}  // namespace engine
