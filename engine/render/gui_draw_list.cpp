/*
 * Records GUI draws as a flat list of commands, replayed in the order they were added. The
 * characters of all labels share one string, and each text command keeps an offset and length into
 * it. begin() empties both together, so a command must not be used with the list after the next
 * begin().
 */
#include "engine/render/gui_draw_list.h"

#include "engine/render/texture.h"

namespace engine {

GuiDrawList::GuiDrawList(World& /*world*/) {}

void GuiDrawList::begin(std::int64_t frame) {
  frame_ = frame;
  commands_.clear();
  texts_.clear();
}

void GuiDrawList::addRect(const Rect& rect, Color color, const Rect& clip) {
  GuiDrawCommand& c = commands_.emplace_back();
  c.kind = GuiDrawKind::Rect;
  c.rect = rect;
  c.clip = clip;
  c.color = color;
}

void GuiDrawList::addTexture(const Rect& rect, Texture& texture, const Rect& uv, Color tint,
                             const Rect& clip) {
  GuiDrawCommand& c = commands_.emplace_back();
  c.kind = GuiDrawKind::Texture;
  c.rect = rect;
  c.clip = clip;
  c.color = tint;
  c.texture = texture;
  c.uv = uv;
}

void GuiDrawList::addText(const Rect& rect, std::string_view text, Color color, int fontSize,
                          TextAnchor alignment, bool wordWrap, const Rect& clip) {
  if (text.empty()) return;
  GuiDrawCommand& c = commands_.emplace_back();
  c.kind = GuiDrawKind::Text;
  c.rect = rect;
  c.clip = clip;
  c.color = color;
  // Taken before the append, so it marks where this label starts: after "Play", "Quit" gets offset
  // 4 and length 4.
  c.textOffset = static_cast<std::uint32_t>(texts_.size());
  c.textLength = static_cast<std::uint32_t>(text.size());
  c.fontSize = fontSize;
  c.alignment = alignment;
  c.wordWrap = wordWrap;
  texts_.append(text);
}

std::string_view GuiDrawList::text(const GuiDrawCommand& command) const {
  if (command.kind != GuiDrawKind::Text) return {};
  // The view points into the shared string; a later addText or begin can invalidate it.
  return std::string_view(texts_).substr(command.textOffset, command.textLength);
}

}  // namespace engine
