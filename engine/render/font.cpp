/*
 * Turns characters into cached glyphs and glyph pairs into cached kerning. glyph() calls make() on
 * a character's first use; make() takes the advance from the face, has the distance field rendered
 * and packs it into the shared atlas. Glyphs are never removed, so a returned reference stays
 * valid as long as the font does.
 */
#include "engine/render/font.h"

#include <cmath>

#include "engine/core/logger.h"
#include "engine/render/freetype/freetype_face.h"
#include "engine/render/glyph_atlas.h"

namespace engine {

Font::Font(std::unique_ptr<FreeTypeFace> face, GlyphAtlas& atlas, Logger& log)
    : face_(std::move(face)), atlas_(atlas), log_(log) {}

Font::~Font() = default;

std::unique_ptr<Font> Font::open(const std::string& path, GlyphAtlas& atlas, Logger& log,
                                 std::string& error) {
  auto face = FreeTypeFace::open(path, error);
  if (!face) return nullptr;
  return std::unique_ptr<Font>(new Font(std::move(face), atlas, log));
}

float Font::ascender() const { return face_->metrics().ascender; }
float Font::descender() const { return face_->metrics().descender; }
float Font::lineHeight() const { return face_->metrics().lineHeight; }

const Glyph& Font::glyph(char32_t character) {
  if (character < low_.size()) {
    const Glyph*& slot = low_[character];
    // The map owns these glyphs too, so glyphCount() includes them; the array only spares the hash
    // lookup.
    if (slot == nullptr) slot = &glyphs_.emplace(character, make(character)).first->second;
    return *slot;
  }
  if (auto it = glyphs_.find(character); it != glyphs_.end()) return it->second;
  return glyphs_.emplace(character, make(character)).first->second;
}

float Font::kerning(const Glyph& left, const Glyph& right) {
  // Index 0 stands for a character the face lacks, so such pairs get no kerning.
  if (!face_->hasKerning() || left.index == 0 || right.index == 0) return 0.0f;
  // The order of the pair matters: left 5 and right 7 give 0x500000007, the reverse 0x700000005.
  const std::uint64_t key = (static_cast<std::uint64_t>(left.index) << 32) | right.index;
  if (auto it = kerning_.find(key); it != kerning_.end()) return it->second;
  const float k = face_->kerning(left.index, right.index);
  kerning_.emplace(key, k);
  return k;
}

float Font::kerning(char32_t left, const Glyph& leftGlyph, char32_t right,
                    const Glyph& rightGlyph) {
  if (left >= 128 || right >= 128) return kerning(leftGlyph, rightGlyph);
  if (asciiKerning_.empty()) asciiKerning_.assign(128 * 128, std::nanf(""));
  // Indexed by character, not glyph index: 'A' (65) before 'V' (86) is entry 65 * 128 + 86 = 8406.
  float& k = asciiKerning_[left * 128 + right];
  if (std::isnan(k)) k = kerning(leftGlyph, rightGlyph);
  return k;
}

Glyph Font::make(char32_t character) {
  const GlyphMetrics m = face_->glyph(character);
  Glyph g;
  g.index = m.index;
  g.advance = m.advance;
  GlyphField field;
  // A space ends here: it is not visible but keeps its advance, so the pen still moves.
  if (!face_->renderField(m.index, GlyphAtlas::kBaseSize, GlyphAtlas::kSpread, field)) return g;
  int x = 0, y = 0;
  if (!atlas_.allocate(field.width, field.height, x, y)) {
    if (!atlasFullReported_) {
      log_.error("The glyph atlas is full; further glyphs of font '" + name() + "' are not drawn");
      atlasFullReported_ = true;
    }
    // glyph() caches this invisible result as well, so the character is not tried again.
    return g;
  }
  atlas_.write(x, y, field.width, field.height, field.pixels.data(), field.width);
  constexpr float kPerPixel = 1.0f / static_cast<float>(GlyphAtlas::kBaseSize);
  // The rect starts at its bottom edge: a field with top 40 and height 50 reaches 10 pixels below
  // the baseline, giving a y of -10 before scaling to em.
  g.plane = Rect{static_cast<float>(field.left) * kPerPixel,
                 static_cast<float>(field.top - field.height) * kPerPixel,
                 static_cast<float>(field.width) * kPerPixel,
                 static_cast<float>(field.height) * kPerPixel};
  g.texels = Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(field.width),
                  static_cast<float>(field.height)};
  g.visible = true;
  return g;
}

}  // namespace engine
