// What the immediate-mode GUI asked to draw in one frame: filled rectangles, textures and text
// labels in GUI pixels (origin at the top left of the screen, y down), in drawing order. A back end
// draws the list over the window's image after the eyes are shown; it never reaches the eyes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/text.h"

namespace engine {

class World;
class Texture;

enum class GuiDrawKind : std::uint8_t { Rect, Texture, Text };

struct GuiDrawCommand {
  GuiDrawKind kind = GuiDrawKind::Rect;
  Rect rect;    // where it lands, GUI pixels
  Rect clip;    // nothing outside it is drawn
  Color color;  // the fill, the texture's tint or the text's colour
  // Texture: the image, and the part of it shown in texture coordinates (v grows upwards, as
  // the rows of a texture are kept bottom row first).
  Ref<Texture> texture;
  Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
  // Text: its characters in the list's text store; laid out inside rect.
  std::uint32_t textOffset = 0;
  std::uint32_t textLength = 0;
  int fontSize = 0;  // pixels; 0 is the back end's default size
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
};

class GuiDrawList {
 public:
  explicit GuiDrawList(World& world);

  // Empties the list for the GUI pass of `frame`; storage is kept for the next frame.
  void begin(std::int64_t frame);
  // The world frame whose GUI pass filled the list (0 before any pass). A back end draws only a
  // list of the frame it shows, so a frame without GUI calls shows no GUI.
  std::int64_t frame() const { return frame_; }

  void addRect(const Rect& rect, Color color, const Rect& clip);
  void addTexture(const Rect& rect, Texture& texture, const Rect& uv, Color tint, const Rect& clip);
  void addText(const Rect& rect, std::string_view text, Color color, int fontSize,
               TextAnchor alignment, bool wordWrap, const Rect& clip);

  std::span<const GuiDrawCommand> commands() const { return commands_; }
  std::string_view text(const GuiDrawCommand& command) const;

 private:
  std::vector<GuiDrawCommand> commands_;  // cleared each frame, capacity kept
  std::string texts_;
  std::int64_t frame_ = 0;
};

}  // namespace engine
