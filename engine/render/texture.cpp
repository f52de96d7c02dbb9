/*
 * Holds texture state on the CPU and tells the back end about changes through one version counter.
 * Pixel writes touch only the stored array until apply() raises the version, while resizing raises
 * it at once. A render texture has no pixel array here: its descriptor can be edited freely until
 * create() gets storage from the back end, is then locked, and opens again after release(). Errors
 * are logged through the world, so an unregistered texture refuses or adjusts bad input silently.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"

namespace engine {

// The version and the back-end resource are left out of the list, so a copy starts at version 1
// with no resource.
Texture::Texture(const Texture& other)
    : Object(other),
      width_(other.width_),
      height_(other.height_),
      wrapMode_(other.wrapMode_),
      filterMode_(other.filterMode_),
      anisoLevel_(other.anisoLevel_) {}

Texture::~Texture() = default;

// Clamping comes first, so values above 1 saturate at 255 instead of wrapping in the byte. The
// round trip through toColor() is not exact: 0.25 is stored as 64 and reads back as about 0.251.
Color32 toColor32(Color c) {
  auto channel = [](float v) {
    return static_cast<std::uint8_t>(mathf::roundToInt(mathf::clamp01(v) * 255.0f));
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

Color toColor(Color32 c) {
  constexpr float k = 1.0f / 255.0f;
  return {c.r * k, c.g * k, c.b * k, c.a * k};
}

// ---------------------------------------------------------------------------------------------

Texture2D::Texture2D(int width, int height) : Texture(0, 0) { reinitialize(width, height); }

Texture2D::Texture2D(const Texture2D& other) : Texture(other), pixels_(other.pixels_) {}

// Negative sizes become 0, which leaves an empty pixel array that the pixel accessors test for.
void Texture2D::reinitialize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Both sides are widened before multiplying, so a large image does not overflow int.
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                 Color32{0, 0, 0, 0});
  ++version_;
}

// Needs size above 0, as it would otherwise divide by zero or clamp to an inverted range; callers
// return early on an empty image.
int Texture2D::wrapIndex(int i, int size) const {
  switch (wrapMode()) {
    case TextureWrapMode::Clamp:
      return std::clamp(i, 0, size - 1);
    // One period is the image followed by its reflection. With size 4 the period is 8: index 4
    // gives 7 - 4 = 3, and index -1 becomes 7, which gives 0, so edge pixels appear twice in a
    // row.
    case TextureWrapMode::Mirror: {
      const int period = 2 * size;
      int m = i % period;
      if (m < 0) m += period;
      return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::Repeat:
      break;
  }
  // The remainder keeps the sign of i, so with size 4 index -1 gives -1 and is shifted to 3.
  int m = i % size;
  return m < 0 ? m + size : m;
}

void Texture2D::setPixel(int x, int y, Color color) {
  if (pixels_.empty()) return;
  const int wx = wrapIndex(x, width_), wy = wrapIndex(y, height_);
  pixels_[static_cast<std::size_t>(wy) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(wx)] = toColor32(color);
}

Color Texture2D::getPixel(int x, int y) const {
  if (pixels_.empty()) return Color::clear();
  const int wx = wrapIndex(x, width_), wy = wrapIndex(y, height_);
  return toColor(pixels_[static_cast<std::size_t>(wy) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(wx)]);
}

// Pixel centres lie at half steps, hence the 0.5 shift. At width 4, u = 0.5 gives fx = 1.5, an
// equal mix of columns 1 and 2. At u = 0 the left column is -1, which getPixel() wraps, so Repeat
// blends in the opposite edge.
Color Texture2D::getPixelBilinear(float u, float v) const {
  const float fx = u * static_cast<float>(width_) - 0.5f;
  const float fy = v * static_cast<float>(height_) - 0.5f;
  // Floor, not truncation, keeps the weights within 0 to 1 when fx or fy is negative.
  const int x0 = mathf::floorToInt(fx), y0 = mathf::floorToInt(fy);
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  const Color bottom = Color::lerp(getPixel(x0, y0), getPixel(x0 + 1, y0), tx);
  const Color top = Color::lerp(getPixel(x0, y0 + 1), getPixel(x0 + 1, y0 + 1), tx);
  return Color::lerp(bottom, top, ty);
}

// A list of the wrong length is refused whole and the old pixels stay. Accepted pixels still need
// apply().
void Texture2D::setPixels32(const std::vector<Color32>& pixels) {
  if (pixels.size() != pixels_.size()) {
    if (isRegistered()) {
      world().logger().error("Texture2D '" + name() + "': pixel count does not match the size");
    }
    return;
  }
  pixels_ = pixels;
}

void Texture2D::apply() { ++version_; }

// ---------------------------------------------------------------------------------------------

namespace {

// Rounds down to a supported count: 6 gives 4, and zero or a negative count gives 1.
int validSamples(int samples) {
  if (samples >= 8) return 8;
  if (samples >= 4) return 4;
  if (samples >= 2) return 2;
  return 1;
}

}  // namespace

RenderTextureDescriptor RenderTexture::sanitized(RenderTextureDescriptor descriptor) {
  descriptor.antiAliasing = validSamples(descriptor.antiAliasing);
  return descriptor;
}

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor)
    : Texture(descriptor.width, descriptor.height), descriptor_(sanitized(descriptor)) {
  setWrapMode(TextureWrapMode::Clamp);
}

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : RenderTexture(RenderTextureDescriptor{width, height, format, depthBits, 1, false, false}) {}

// created_ keeps its default of false, so the copy's settings can be changed even while the source
// is created.
RenderTexture::RenderTexture(const RenderTexture& other)
    : Texture(other), descriptor_(other.descriptor_) {}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::canReshape(const char* what) const {
  if (!created_) return true;
  if (isRegistered()) {
    world().logger().error("Setting " + std::string(what) + " of already created render texture '" +
                           name() + "' is not supported; release it first");
  }
  return false;
}

void RenderTexture::setWidth(int width) {
  if (!canReshape("width")) return;
  // The size is kept twice, in the descriptor and in the base class, and both must change
  // together.
  descriptor_.width = width_ = width;
}
void RenderTexture::setHeight(int height) {
  if (!canReshape("height")) return;
  descriptor_.height = height_ = height;
}
void RenderTexture::setFormat(RenderTextureFormat format) {
  if (canReshape("format")) descriptor_.format = format;
}
void RenderTexture::setDepthBits(int bits) {
  if (canReshape("depth")) descriptor_.depthBits = bits;
}
void RenderTexture::setAntiAliasing(int samples) {
  if (!canReshape("anti-aliasing")) return;
  // An unsupported count is reported but still applied after rounding down: 3 is stored as 2.
  if (samples != 1 && samples != 2 && samples != 4 && samples != 8 && isRegistered()) {
    world().logger().error("Anti-aliasing must be 1, 2, 4 or 8 samples");
  }
  descriptor_.antiAliasing = validSamples(samples);
}
void RenderTexture::setUseMipMap(bool on) {
  if (canReshape("mip maps")) descriptor_.useMipMap = on;
}
void RenderTexture::setAutoGenerateMips(bool on) {
  if (canReshape("mip generation")) descriptor_.autoGenerateMips = on;
}

// Calling it again once created is harmless. Failure leaves created_ false, so the settings stay
// editable and the call can be repeated.
bool RenderTexture::create() {
  if (created_) return true;
  if (!isRegistered() || descriptor_.width <= 0 || descriptor_.height <= 0) return false;
  created_ = world().service<RenderPipeline>().backend().createRenderTexture(*this);
  ++version_;
  return created_;
}

void RenderTexture::release() {
  if (!created_) return;
  // The back end is called while the texture still owns its resource; clearing the resource first
  // would leave it nothing to look up.
  world().service<RenderPipeline>().backend().releaseRenderTexture(*this);
  setBackendResource(nullptr);
  created_ = false;
  ++version_;
}

bool RenderTexture::isHDR() const {
  switch (descriptor_.format) {
    case RenderTextureFormat::DefaultHDR:
    case RenderTextureFormat::ARGBHalf:
    case RenderTextureFormat::ARGBFloat:
    case RenderTextureFormat::RGHalf:
    case RenderTextureFormat::RHalf:
    case RenderTextureFormat::RFloat:
      return true;
    // The 8-bit formats and Depth end here.
    default:
      return false;
  }
}

}  // namespace engine
