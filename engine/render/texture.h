// Textures: the sampling settings every texture has, CPU-side RGBA8 images, and render targets
// that the GPU back end creates and draws into.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/render/backend_resource.h"

namespace engine {

enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture : public Object {
 public:
  Texture() = default;
  Texture(int width, int height) : width_(width), height_(height) {}
  // Settings only; the copy gets its own back-end state.
  Texture(const Texture& other);
  ~Texture() override;

  int width() const { return width_; }
  int height() const { return height_; }

  TextureWrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(TextureWrapMode mode) {
    wrapMode_ = mode;
    ++version_;
  }
  FilterMode filterMode() const { return filterMode_; }
  void setFilterMode(FilterMode mode) {
    filterMode_ = mode;
    ++version_;
  }
  int anisoLevel() const { return anisoLevel_; }
  void setAnisoLevel(int level) {
    anisoLevel_ = level < 0 ? 0 : level;
    ++version_;
  }

  // Changes whenever the back end has to upload or reconfigure the texture.
  std::uint64_t version() const { return version_; }

  BackendResource* backendResource() const { return backend_.get(); }
  void setBackendResource(std::unique_ptr<BackendResource> r) { backend_ = std::move(r); }

 protected:
  int width_ = 0;
  int height_ = 0;
  std::uint64_t version_ = 1;

 private:
  TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
  FilterMode filterMode_ = FilterMode::Bilinear;
  int anisoLevel_ = 1;
  std::unique_ptr<BackendResource> backend_;
};

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
};

Color32 toColor32(Color c);
Color toColor(Color32 c);

// An RGBA8 image kept in memory; the back end uploads it after apply().
class Texture2D : public Texture {
 public:
  // Every pixel starts transparent black.
  Texture2D(int width, int height);
  Texture2D(const Texture2D& other);

  // Coordinates outside the image follow the wrap mode.
  void setPixel(int x, int y, Color color);
  Color getPixel(int x, int y) const;
  // Bilinear sample at normalised coordinates, following the wrap mode.
  Color getPixelBilinear(float u, float v) const;
  void setPixels32(const std::vector<Color32>& pixels);
  // Row by row from the bottom row up.
  const std::vector<Color32>& pixels32() const { return pixels_; }
  // Resizes and clears.
  void reinitialize(int width, int height);

  // Hands the pixel edits to the back end (bumps the version).
  void apply();

 private:
  int wrapIndex(int i, int size) const;

  std::vector<Color32> pixels_;
};

enum class RenderTextureFormat {
  Default,     // 8-bit RGBA
  DefaultHDR,  // 16-bit float RGBA
  ARGB32,
  ARGBHalf,
  ARGBFloat,
  RGHalf,
  RHalf,
  RFloat,
  R8,
  Depth,
};

struct RenderTextureDescriptor {
  int width = 0;
  int height = 0;
  RenderTextureFormat format = RenderTextureFormat::Default;
  int depthBits = 0;
  int antiAliasing = 1;
  bool useMipMap = false;
  bool autoGenerateMips = false;

  bool operator==(const RenderTextureDescriptor&) const = default;
};

// A target for cameras and image effects. The GPU storage exists between create() and release();
// settings that shape the storage can only change while it does not.
class RenderTexture : public Texture {
 public:
  explicit RenderTexture(const RenderTextureDescriptor& descriptor);
  RenderTexture(int width, int height, int depthBits,
                RenderTextureFormat format = RenderTextureFormat::Default);
  RenderTexture(const RenderTexture& other);  // settings only, not created
  ~RenderTexture() override;

  const RenderTextureDescriptor& descriptor() const { return descriptor_; }
  // The description a texture is actually made with (sample counts rounded to 1, 2, 4 or 8).
  static RenderTextureDescriptor sanitized(RenderTextureDescriptor descriptor);
  RenderTextureFormat format() const { return descriptor_.format; }
  int depthBits() const { return descriptor_.depthBits; }
  // 1, 2, 4 or 8 samples.
  int antiAliasing() const { return descriptor_.antiAliasing; }
  bool useMipMap() const { return descriptor_.useMipMap; }
  bool autoGenerateMips() const { return descriptor_.autoGenerateMips; }
  void setWidth(int width);
  void setHeight(int height);
  void setFormat(RenderTextureFormat format);
  void setDepthBits(int bits);
  void setAntiAliasing(int samples);
  void setUseMipMap(bool on);
  void setAutoGenerateMips(bool on);

  // Asks the world's render back end for the storage; true when it exists afterwards.
  bool create();
  void release();
  bool isCreated() const { return created_; }

  bool isHDR() const;

 private:
  friend class RenderPipeline;
  bool canReshape(const char* what) const;

  RenderTextureDescriptor descriptor_;
  bool created_ = false;
};

}  // namespace engine
