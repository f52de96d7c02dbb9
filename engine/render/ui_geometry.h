// The quads a canvas or an on-screen text is drawn with, built on the CPU each frame: images
// sample their texture, glyphs the glyph atlas (distance field, with an optional outline). Quads
// are four vertices each; a batch is a run of quads sharing one image texture.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/bounds.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"

namespace engine {

struct UiVertex {
  Vector3 position;  // canvas units, or pixels for on-screen quads
  Vector2 uv;        // normalised for images; glyph atlas texels for glyphs
  Color32 color;
  Color32 outlineColor;
  float glyph = 0.0f;    // 1 for glyphs, 0 for images
  float outline = 0.0f;  // glyphs: outline width, 0..1 of the atlas's reach
};

struct UiBatch {
  Ref<Texture> texture;  // none: plain colour
  std::uint32_t firstQuad = 0;
  std::uint32_t quadCount = 0;
};

// What a glyph quad needs besides its place: its atlas texels and look.
struct GlyphQuadStyle {
  Color32 color;
  Color32 outlineColor;
  float outline = 0.0f;
};

class UiGeometry {
 public:
  // Keeps the capacity, so a geometry rebuilt every frame stops allocating.
  void clear() {
    vertices_.clear();
    batches_.clear();
    hasBounds_ = false;
    textureChosen_ = false;
  }
  bool empty() const { return vertices_.empty(); }
  std::size_t quadCount() const { return vertices_.size() / 4; }
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }
  // Box of every quad (z within ±0.5 of the quads' own).
  bool bounds(Bounds& out) const {
    if (!hasBounds_) return false;
    Bounds b;
    b.setMinMax(min_ - Vector3{0.0f, 0.0f, 0.5f}, max_ + Vector3{0.0f, 0.0f, 0.5f});
    out = b;
    return true;
  }

  // An image: `rect` in layout units at depth z, uv spanning `uv`.
  void addImage(const Rect& rect, float z, const Rect& uv, Color32 color, Texture* texture);
  // A glyph: `rect` in layout units, `texels` its place in the glyph atlas (rows counted down
  // from the atlas's first row, as the atlas stores them).
  void addGlyph(const Rect& rect, float z, const Rect& texels, const GlyphQuadStyle& style);
  // The quads of a geometry made of glyphs only (a laid-out text kept between frames), with
  // their colours' alpha scaled.
  void appendGlyphs(const UiGeometry& glyphs, float alpha);

 private:
  void push(const Rect& r, float z, const Rect& uv, const UiVertex& v);

  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
  Vector3 min_, max_;
  bool hasBounds_ = false;
  // The last batch's texture was chosen by an image (glyphs alone leave it open).
  bool textureChosen_ = false;
};

}  // namespace engine
