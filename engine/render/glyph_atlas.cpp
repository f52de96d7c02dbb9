#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
constexpr int kGap = 1;
}  // namespace

GlyphAtlas::GlyphAtlas()
    : pixels_(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(kInitialHeight), 0) {}

bool GlyphAtlas::allocate(int width, int height, int& x, int& y) {
  const int w = width + kGap, h = height + kGap;
  if (w > kWidth || width <= 0 || height <= 0) return false;
  // The lowest shelf it fits, wasting no more than a third of that shelf's height.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_) {
    if (s.used + w > kWidth || h > s.height || h * 3 < s.height * 2) continue;
    if (best == nullptr || s.height < best->height) best = &s;
  }
  if (best == nullptr) {
    while (nextShelfY_ + h > height_) {
      if (!grow()) return false;
    }
    shelves_.push_back({nextShelfY_, h, 0});
    nextShelfY_ += h;
    best = &shelves_.back();
  }
  x = best->used;
  y = best->y;
  best->used += w;
  return true;
}

void GlyphAtlas::write(int x, int y, int width, int height, const std::uint8_t* source, int pitch) {
  for (int row = 0; row < height; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= height_) continue;
    const int x0 = std::max(x, 0), x1 = std::min(x + width, kWidth);
    if (x1 <= x0) continue;
    std::memcpy(&pixels_[static_cast<std::size_t>(ty) * kWidth + static_cast<std::size_t>(x0)],
                source + static_cast<std::ptrdiff_t>(row) * pitch + (x0 - x),
                static_cast<std::size_t>(x1 - x0));
  }
  ++version_;
}

bool GlyphAtlas::grow() {
  if (height_ >= kMaxHeight) return false;
  height_ = std::min(height_ * 2, kMaxHeight);
  // New rows go below the old ones, so every place handed out stays where it is.
  pixels_.resize(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(height_), 0);
  ++version_;
  return true;
}

}  // namespace engine
