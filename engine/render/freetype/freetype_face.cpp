/*
 * Wraps one FreeType library and one face, and converts what they report into em metrics and
 * distance-field bitmaps. open() does all that can fail before the constructor reads the metrics.
 * Advances and kerning are read in font units and do not depend on the pixel size, while
 * renderField() sets size and spread on the shared handles and loads into the face's single glyph
 * slot, so calls on one face must not overlap.
 */
#include "engine/render/freetype/freetype_face.h"

#include <freetype/freetype.h>
#include <freetype/ftmodapi.h>
#include <ft2build.h>

#include <cstring>

namespace engine {

struct FreeTypeFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int pixelSize = 0;
  int spread = 0;
  // The face goes first, because closing the library also frees its faces. Either handle may be
  // null when open() stopped halfway.
  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

std::string describe(FT_Error error) {
  // FreeType returns null here unless it was built with error strings, hence the number as a
  // fallback.
  const char* text = FT_Error_String(error);
  return text != nullptr ? text : "FreeType error " + std::to_string(error);
}

}  // namespace

FreeTypeFace::FreeTypeFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  const FT_Face f = impl_->face;
  const auto em = static_cast<float>(f->units_per_EM > 0 ? f->units_per_EM : 1000);
  metrics_.ascender = static_cast<float>(f->ascender) / em;
  metrics_.descender = static_cast<float>(f->descender) / em;
  metrics_.lineHeight = static_cast<float>(f->height) / em;
  // The descender is negative, so subtracting adds it: 0.75 - (-0.25) gives 1.0.
  if (metrics_.lineHeight <= 0.0f) metrics_.lineHeight = metrics_.ascender - metrics_.descender;
  hasKerning_ = FT_HAS_KERNING(f);
}

FreeTypeFace::~FreeTypeFace() = default;

std::unique_ptr<FreeTypeFace> FreeTypeFace::open(const std::string& path, std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (FT_Error e = FT_Init_FreeType(&impl->library); e != 0) {
    error = "FreeType does not start: " + describe(e);
    return nullptr;
  }
  if (FT_Error e = FT_New_Face(impl->library, path.c_str(), 0, &impl->face); e != 0) {
    error = "cannot open the font '" + path + "': " + describe(e);
    return nullptr;
  }
  if (!FT_IS_SCALABLE(impl->face)) {
    error = "the font '" + path + "' has no outlines";
    return nullptr;
  }
  return std::unique_ptr<FreeTypeFace>(new FreeTypeFace(std::move(impl)));
}

GlyphMetrics FreeTypeFace::glyph(char32_t character) const {
  const FT_Face f = impl_->face;
  GlyphMetrics m;
  // For a missing character the index is 0, and the advance below is that of the face's
  // replacement glyph.
  m.index = FT_Get_Char_Index(f, static_cast<FT_ULong>(character));
  // Unscaled advances: exact in em whatever size the face was last set to.
  if (FT_Load_Glyph(f, m.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
    m.advance = static_cast<float>(f->glyph->advance.x) / static_cast<float>(f->units_per_EM);
  }
  return m;
}

float FreeTypeFace::kerning(std::uint32_t left, std::uint32_t right) const {
  if (!hasKerning_) return 0.0f;
  FT_Vector k{};
  if (FT_Get_Kerning(impl_->face, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0.0f;
  return static_cast<float>(k.x) / static_cast<float>(impl_->face->units_per_EM);
}

bool FreeTypeFace::renderField(std::uint32_t index, int pixelSize, int spread,
                               GlyphField& out) const {
  out = {};
  Impl& s = *impl_;
  if (s.pixelSize != pixelSize) {
    if (FT_Set_Pixel_Sizes(s.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    // Remembered only after success, so a failed size change is tried again next time.
    s.pixelSize = pixelSize;
  }
  if (s.spread != spread) {
    const FT_Int value = spread;
    // The "bsdf" renderer makes fields from bitmaps. The property belongs to the library, and each
    // face has its own, so other faces keep their spread.
    FT_Property_Set(s.library, "bsdf", "spread", &value);
    s.spread = spread;
  }
  if (FT_Load_Glyph(s.face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0) return false;
  FT_GlyphSlot slot = s.face->glyph;
  // Must come before rendering, which turns the slot's format into a bitmap. Spaces have no
  // contours and leave here.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours <= 0) return false;
  // Coverage first, then the field from it: much quicker than a field from the outline, and
  // the coverage's anti-aliasing places the edge within a pixel.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  if (slot->bitmap.width == 0 || slot->bitmap.rows == 0) return false;
  // The slot now holds a bitmap, so FreeType picks the "bsdf" renderer. It pads the bitmap by the
  // spread and moves left and top to match.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) != 0) return false;
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0) return false;
  out.width = static_cast<int>(b.width);
  out.height = static_cast<int>(b.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int row = 0; row < out.height; ++row) {
    // Rows are copied one by one because the pitch may exceed the width. A negative pitch stores
    // the bottom row first: with 4 rows and a pitch of -16, the top row starts at byte 48.
    const unsigned char* src =
        b.pitch >= 0 ? b.buffer + static_cast<std::ptrdiff_t>(row) * b.pitch
                     : b.buffer + static_cast<std::ptrdiff_t>(out.height - 1 - row) * -b.pitch;
    std::memcpy(&out.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width)],
                src, static_cast<std::size_t>(out.width));
  }
  return true;
}

}  // namespace engine
