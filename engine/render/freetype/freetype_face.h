// The font files' reader: opens a face with FreeType and gives its metrics, glyph advances,
// kerning and distance-field bitmaps. FreeType's headers stay inside this folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Metrics are in em (font units divided by units per em); y grows upwards.
struct FaceMetrics {
  float ascender = 0.0f;
  float descender = 0.0f;  // negative below the baseline
  float lineHeight = 0.0f;
};

struct GlyphMetrics {
  std::uint32_t index = 0;  // 0: the face has no glyph for the character
  float advance = 0.0f;
};

// A glyph's distance field at a pixel size: rows from the top, 128 on the outline, rising
// inside; `left` and `top` place its top-left corner from the pen position in pixels.
struct GlyphField {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> pixels;
};

class FreeTypeFace {
 public:
  // Null with `error` set when the file cannot be read as a font.
  static std::unique_ptr<FreeTypeFace> open(const std::string& path, std::string& error);
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace();

  const FaceMetrics& metrics() const { return metrics_; }
  GlyphMetrics glyph(char32_t character) const;
  // Between two glyph indices, in em.
  float kerning(std::uint32_t left, std::uint32_t right) const;
  bool hasKerning() const { return hasKerning_; }
  // The field at `pixelSize` pixels per em reaching `spread` pixels beyond the outline; false
  // for glyphs without an outline (spaces), leaving `out` empty.
  bool renderField(std::uint32_t index, int pixelSize, int spread, GlyphField& out) const;

 private:
  struct Impl;
  explicit FreeTypeFace(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
  FaceMetrics metrics_;
  bool hasKerning_ = false;
};

}  // namespace engine
