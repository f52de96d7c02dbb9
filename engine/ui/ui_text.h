// A text on a canvas: the string (rich text by default), its font and size in canvas units per
// em, colour, alignment in its rectangle, lines wrapped at the rectangle's width, and an outline
// of a width from 0 (none) to 1 (the widest the glyph atlas allows, about a ninth of an em) in
// its own colour. The layout is kept between frames and made again only when something it
// depends on changes.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/render/font.h"
#include "engine/render/text.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_geometry.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

class UiText : public UiGraphic {
 public:
  UiText() = default;
  // Settings; the copy lays itself out afresh.
  UiText(const UiText& other);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  float fontSize() const { return fontSize_; }
  void setFontSize(float size);
  // None: the default face.
  Font* font() const { return font_.get(); }
  void setFont(Ref<Font> font);
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor a);
  bool richText() const { return richText_; }
  void setRichText(bool on);
  bool wrap() const { return wrap_; }
  void setWrap(bool on);
  float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float spacing);
  void setColor(Color c) override;

  float outlineWidth() const { return outlineWidth_; }
  // Kept within 0..1.
  void setOutlineWidth(float width);
  const Color& outlineColor() const { return outlineColor_; }
  void setOutlineColor(Color c);

  // Unwrapped width and the height at the current rectangle's width, in canvas units.
  float preferredWidth();
  float preferredHeight();
  // Of the last layout.
  const TextMetrics& metrics() const { return metrics_; }

 protected:
  void populate(UiGeometry& out, const Rect& rect, float alpha) override;

 private:
  TextStyle style();
  void changed() { dirty_ = true; }

  std::string text_;
  float fontSize_ = 14.0f;
  Ref<Font> font_;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool richText_ = true;
  bool wrap_ = true;
  float lineSpacing_ = 1.0f;
  float outlineWidth_ = 0.0f;
  Color outlineColor_ = Color::black();

  UiGeometry glyphs_;
  Rect laidOutIn_;
  TextMetrics metrics_;
  bool dirty_ = true;
};

}  // namespace engine
