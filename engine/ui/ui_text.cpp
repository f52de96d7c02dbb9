/*
 * Keeps a text's laid-out glyphs between frames. The setters mark the layout stale through
 * changed(), and populate() lays the text out again when it is stale or its rectangle differs,
 * then appends the kept glyphs. Most setters return early on an equal value, so assigning the same
 * text each frame costs no new layout. Alpha is applied while appending, so fading does not cost
 * one either.
 */
#include "engine/ui/ui_text.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/fonts.h"
#include "engine/ui/ui_system.h"

namespace engine {

// The glyphs, metrics and last rectangle are not copied; dirty_ starts true, so the copy's first
// populate() builds its own.
UiText::UiText(const UiText& other)
    : UiGraphic(other),
      text_(other.text_),
      fontSize_(other.fontSize_),
      font_(other.font_),
      alignment_(other.alignment_),
      richText_(other.richText_),
      wrap_(other.wrap_),
      lineSpacing_(other.lineSpacing_),
      outlineWidth_(other.outlineWidth_),
      outlineColor_(other.outlineColor_) {}

void UiText::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  changed();
}

void UiText::setFontSize(float size) {
  // Negative, infinite and not-a-number sizes all become 0.
  const float s = std::isfinite(size) ? std::max(size, 0.0f) : 0.0f;
  if (s == fontSize_) return;
  fontSize_ = s;
  changed();
}

void UiText::setFont(Ref<Font> font) {
  font_ = std::move(font);
  // Marks the layout stale even when the font is the same, as nothing is compared here.
  changed();
}

void UiText::setAlignment(TextAnchor a) {
  if (a == alignment_) return;
  alignment_ = a;
  changed();
}

void UiText::setRichText(bool on) {
  if (on == richText_) return;
  richText_ = on;
  changed();
}

void UiText::setWrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  changed();
}

void UiText::setLineSpacing(float spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  changed();
}

void UiText::setColor(Color c) {
  if (c == color()) return;
  UiGraphic::setColor(c);
  // The colour goes into the layout's style, so the kept glyphs would still show the old one
  // without this.
  changed();
}

void UiText::setOutlineWidth(float width) {
  // A width of 1.5 becomes 1, and not-a-number becomes 0.
  const float w = std::isnan(width) ? 0.0f : mathf::clamp01(width);
  if (w == outlineWidth_) return;
  outlineWidth_ = w;
  changed();
}

void UiText::setOutlineColor(Color c) {
  if (c == outlineColor_) return;
  outlineColor_ = c;
  changed();
}

TextStyle UiText::style() {
  Fonts& fonts = world().service<Fonts>();
  TextStyle s;
  s.font = font_ ? font_.get() : fonts.defaultFont();
  // The default bold face goes only with the default font; a text with its own font passes none.
  s.boldFont = font_ ? nullptr : fonts.boldFont();
  s.size = fontSize_;
  s.color = color();
  s.outlineColor = outlineColor_;
  s.outlineWidth = outlineWidth_;
  s.alignment = alignment_;
  s.richText = richText_;
  s.wrap = wrap_;
  s.lineSpacing = lineSpacing_;
  return s;
}

float UiText::preferredWidth() {
  TextStyle s = style();
  // Changes the local style only, so the text's own wrap setting stays.
  s.wrap = false;
  return world().service<UiSystem>().textLayout().measure(text_, s).width;
}

// Measures against the rectangle of the last layout, so a text not yet laid out is measured at the
// default rectangle's width.
float UiText::preferredHeight() {
  return world()
      .service<UiSystem>()
      .textLayout()
      .measure(text_, style(), canvasRect().width)
      .height;
}

void UiText::populate(UiGeometry& out, const Rect& rect, float alpha) {
  if (dirty_ || !(rect == laidOutIn_)) {
    glyphs_.clear();
    metrics_ =
        world().service<UiSystem>().textLayout().layout(text_, style(), rect, 0.0f, &glyphs_);
    // Remembers the rectangle the glyphs were made for, which the next frame's test compares
    // against.
    laidOutIn_ = rect;
    dirty_ = false;
  }
  out.appendGlyphs(glyphs_, alpha);
}

}  // namespace engine
