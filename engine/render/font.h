// A typeface text is set in: its metrics, and its glyphs with their advances and their places in
// the glyph atlas, rendered into the atlas the first time text uses them. Fonts come from the
// `Fonts` service.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/rect.h"

namespace engine {

class FreeTypeFace;
class GlyphAtlas;
class Logger;

struct Glyph {
  std::uint32_t index = 0;
  float advance = 0.0f;  // em
  // The quad from the pen position on the baseline, in em (y up), spread included; empty for
  // glyphs with nothing to draw.
  Rect plane;
  Rect texels;  // in the atlas, rows counted from its top
  bool visible = false;
};

class Font : public Object {
 public:
  // Null, with the reason in `error`, when the file is no font.
  static std::unique_ptr<Font> open(const std::string& path, GlyphAtlas& atlas, Logger& log,
                                    std::string& error);
  Font(const Font&) = delete;
  ~Font() override;

  // In em.
  float ascender() const;
  float descender() const;
  float lineHeight() const;

  // Renders the glyph into the atlas on first use.
  const Glyph& glyph(char32_t character);
  // Between two characters' glyphs, in em.
  float kerning(const Glyph& left, const Glyph& right);
  float kerning(char32_t left, const Glyph& leftGlyph, char32_t right, const Glyph& rightGlyph);
  // Glyphs made so far (each rendered once).
  std::size_t glyphCount() const { return glyphs_.size(); }

 private:
  Font(std::unique_ptr<FreeTypeFace> face, GlyphAtlas& atlas, Logger& log);
  Glyph make(char32_t character);

  std::unique_ptr<FreeTypeFace> face_;
  GlyphAtlas& atlas_;
  Logger& log_;
  // Latin-1 straight from an array; the rest through the map (node addresses never move).
  std::array<const Glyph*, 256> low_{};
  std::unordered_map<char32_t, Glyph> glyphs_;
  // Pairs of ASCII characters straight from a table (NaN: not looked up yet); the rest hashed.
  std::vector<float> asciiKerning_;
  std::unordered_map<std::uint64_t, float> kerning_;
  bool atlasFullReported_ = false;
};

}  // namespace engine
