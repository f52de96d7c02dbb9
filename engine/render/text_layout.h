// Sets text in a rectangle: decodes UTF-8, reads the rich-text tags (<b>, <i>, <color=...>,
// <size=...> and their closing tags; anything else is shown as written), breaks lines at newlines
// and, when wrapping, at the last space that fits, aligns the lines and emits one quad per
// visible glyph. Layout units are whatever the caller's rectangle is in (canvas units, pixels);
// the font size is in the same units per em. A layout object keeps its scratch memory between
// calls, so laying out every frame does not allocate.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/rect.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"

namespace engine {

class Font;
struct Glyph;
class UiGeometry;

struct TextStyle {
  Font* font = nullptr;      // nothing is laid out without one
  Font* boldFont = nullptr;  // for <b>; the regular face when none
  float size = 14.0f;
  Color color = Color::white();
  Color outlineColor = Color::black();
  float outlineWidth = 0.0f;  // 0..1
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;  // at the rectangle's width
  float lineSpacing = 1.0f;
};

struct TextMetrics {
  float width = 0.0f;   // the widest line, trailing spaces left out
  float height = 0.0f;  // the lines' heights (each its largest size × the font's line height)
  int lineCount = 0;
  int glyphCount = 0;  // quads emitted (visible glyphs)
};

class TextLayout {
 public:
  // Lays `text` out in `rect` (y up) and appends its glyph quads at depth z to `out` (null only
  // measures).
  TextMetrics layout(std::string_view text, const TextStyle& style, const Rect& rect, float z,
                     UiGeometry* out);
  // The size the text takes, lines broken at `wrapWidth` when the style wraps.
  TextMetrics measure(std::string_view text, const TextStyle& style,
                      float wrapWidth = mathf::kInfinity);

 private:
  struct Item {
    const Glyph* glyph;
    float x;  // pen position from the line's start
    float size;
    Color32 color;
    bool space;
  };
  struct Line {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    float width = 0.0f;
    float size = 0.0f;  // the largest size on the line (the style's on an empty one)
  };
  struct State {
    Color32 color;
    float size;
    bool bold;
  };

  void breakLines(std::string_view text, const TextStyle& style, float maxWidth);
  bool readTag(std::string_view text, std::size_t& i, const TextStyle& style);
  void endLine(std::size_t end, float emptySize);

  std::vector<Item> items_;
  std::vector<Line> lines_;
  std::vector<Color32> colors_;
  std::vector<float> sizes_;
  int bold_ = 0;
  Font* font_ = nullptr;
};

}  // namespace engine
