/*
 * Builds one vertex array plus a list of batches that split it into consecutive runs of quads.
 * Images and glyphs both go through push(), which writes the vertices, grows the bounds and counts
 * the quad in the last batch, so a batch has to exist first. Glyphs join whatever batch is last,
 * and only an image can fix its texture or start another.
 */
#include "engine/render/ui_geometry.h"

namespace engine {

void UiGeometry::addImage(const Rect& rect, float z, const Rect& uv, Color32 color,
                          Texture* texture) {
  // A run of glyphs and images shares a batch until an image wants another texture.
  const bool joins =
      !batches_.empty() && (!textureChosen_ || batches_.back().texture.get() == texture);
  // Glyph, image A, glyph, image B gives two batches: A claims the one the glyph opened, and B
  // starts the second. A null texture counts as a choice too.
  if (!joins) {
    UiBatch b;
    // Read before push() adds the quad, so it is the index of this batch's first quad.
    b.firstQuad = static_cast<std::uint32_t>(quadCount());
    batches_.push_back(std::move(b));
  }
  if (!textureChosen_ || !joins) {
    batches_.back().texture = texture;
    textureChosen_ = true;
  }
  push(rect, z, uv, {{}, {}, color, color, 0.0f, 0.0f});
}

void UiGeometry::addGlyph(const Rect& rect, float z, const Rect& texels,
                          const GlyphQuadStyle& style) {
  if (batches_.empty()) {
    batches_.emplace_back();
    textureChosen_ = false;
  }
  // Atlas rows run downwards and layout upwards: the quad's top edge takes the first row.
  const Rect flipped{texels.x, texels.yMax(), texels.width, -texels.height};
  push(rect, z, flipped, {{}, {}, style.color, style.outlineColor, 1.0f, style.outline});
}

void UiGeometry::appendGlyphs(const UiGeometry& glyphs, float alpha) {
  if (glyphs.empty()) return;
  if (batches_.empty()) {
    batches_.emplace_back();
    textureChosen_ = false;
  }
  // Adding 0.5 rounds to nearest before the cast truncates: 255 at alpha 0.5 gives 128.
  const auto scale = [alpha](std::uint8_t a) {
    return static_cast<std::uint8_t>(
        mathf::clamp(static_cast<float>(a) * alpha + 0.5f, 0.0f, 255.0f));
  };
  // An alpha above 1 acts as 1 and never raises the stored alpha.
  const bool whole = alpha >= 1.0f;
  for (UiVertex v : glyphs.vertices_) {
    if (!whole) {
      v.color.a = scale(v.color.a);
      v.outlineColor.a = scale(v.outlineColor.a);
    }
    vertices_.push_back(v);
  }
  // These vertices bypass push(), so the count and the bounds are updated here.
  batches_.back().quadCount += static_cast<std::uint32_t>(glyphs.quadCount());
  if (!hasBounds_) {
    min_ = glyphs.min_;
    max_ = glyphs.max_;
    hasBounds_ = true;
  } else {
    min_ = Vector3::min(min_, glyphs.min_);
    max_ = Vector3::max(max_, glyphs.max_);
  }
}

// Takes only the look from v; its position and uv are ignored. Corners and uvs must keep the same
// order, since they are paired by index.
void UiGeometry::push(const Rect& r, float z, const Rect& uv, const UiVertex& v) {
  const Vector3 corners[4] = {{r.xMin(), r.yMin(), z},
                              {r.xMin(), r.yMax(), z},
                              {r.xMax(), r.yMax(), z},
                              {r.xMax(), r.yMin(), z}};
  const Vector2 uvs[4] = {{uv.xMin(), uv.yMin()},
                          {uv.xMin(), uv.yMax()},
                          {uv.xMax(), uv.yMax()},
                          {uv.xMax(), uv.yMin()}};
  const std::size_t first = vertices_.size();
  vertices_.resize(first + 4);
  // Taken after the resize, which may move the storage.
  UiVertex* out = vertices_.data() + first;
  // Field by field: composing a whole vertex on the stack first stalls on reading it back.
  for (int i = 0; i < 4; ++i) {
    UiVertex& o = out[i];
    o.position = corners[i];
    o.uv = uvs[i];
    o.color = v.color;
    o.outlineColor = v.outlineColor;
    o.glyph = v.glyph;
    o.outline = v.outline;
  }
  // Opposite corners are enough, and min and max keep the box valid for a rectangle of negative
  // size.
  const Vector3 lo = Vector3::min(corners[0], corners[2]);
  const Vector3 hi = Vector3::max(corners[0], corners[2]);
  if (!hasBounds_) {
    min_ = lo;
    max_ = hi;
    hasBounds_ = true;
  } else {
    min_ = Vector3::min(min_, lo);
    max_ = Vector3::max(max_, hi);
  }
  ++batches_.back().quadCount;
}

}  // namespace engine
