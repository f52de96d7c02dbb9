// The texture glyphs are drawn from: one 8-bit page of distance fields, filled on demand as text
// meets glyphs it has not drawn before, packed in shelves. Each glyph is rendered once at the
// base size with the spread around it, and drawn at any size from there. The page grows (taller)
// when it is full; glyph places never move, so quads built earlier stay valid.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/backend_resource.h"

namespace engine {

class GlyphAtlas {
 public:
  // Pixels per em of the rendered fields, and their reach beyond the outline, in those pixels.
  static constexpr int kBaseSize = 40;
  static constexpr int kSpread = 6;
  static constexpr int kWidth = 1024;
  static constexpr int kInitialHeight = 512;
  static constexpr int kMaxHeight = 4096;

  GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  int width() const { return kWidth; }
  int height() const { return height_; }
  // Row by row from the first (top) row; 128 is the outline, higher inside.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Changes whenever pixels change, so the back end knows to upload.
  std::uint64_t version() const { return version_; }

  // Finds room for a width x height block (a one-texel gap kept around it); false when the
  // page cannot grow further.
  bool allocate(int width, int height, int& x, int& y);
  // Copies a block in (rows of `pitch` bytes, first row at the top).
  void write(int x, int y, int width, int height, const std::uint8_t* source, int pitch);

  BackendResource* backendResource() const { return backend_.get(); }
  void setBackendResource(std::unique_ptr<BackendResource> r) { backend_ = std::move(r); }

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int used = 0;  // width taken from the left
  };

  bool grow();

  int height_ = kInitialHeight;
  std::vector<std::uint8_t> pixels_;
  std::vector<Shelf> shelves_;
  int nextShelfY_ = 0;
  std::uint64_t version_ = 1;
  std::unique_ptr<BackendResource> backend_;
};

}  // namespace engine
