/*
 * Keeps pixels in one row-major array and moves them to and from PNG files through libpng's
 * simplified API. Both directions pass a negative stride, which flips the rows between bottom-up
 * memory and top-down files without a second buffer. Failures come back as false with a message
 * that names the path.
 */
#include "engine/render/gl/image.h"

#include <png.h>

#include <cassert>
#include <cstring>

namespace engine {

namespace {

// Row-major index: in an image 4 wide, (1, 2) is 2 * 4 + 1 = 9. The range is checked by assert
// alone, so builds with NDEBUG do not check it.
std::size_t indexOf(const Image& image, int x, int y) {
  assert(x >= 0 && y >= 0 && x < image.width && y < image.height);
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
         static_cast<std::size_t>(x);
}

}  // namespace

// Negative sizes become 0, and old pixels are cleared even when the size stays the same.
void Image::resize(int w, int h) {
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                Color32{0, 0, 0, 0});
}

Color32 Image::at(int x, int y) const { return pixels[indexOf(*this, x, y)]; }
Color32& Image::at(int x, int y) { return pixels[indexOf(*this, x, y)]; }

bool writePng(const std::string& path, const Image& image, std::string& error) {
  // libpng gets only a pointer and trusts the stated size, so a pixel array of another length
  // would be read out of bounds.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    error = "cannot write an empty or inconsistent image to " + path;
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // Lossless either way: the faster setting makes files about a third larger and takes an eighth
  // off a run with snapshots on one core.
  png.flags = PNG_IMAGE_FLAG_FAST;
  // A negative stride hands libpng the rows bottom up.
  const auto stride = -static_cast<png_int_32>(image.width * 4);
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), stride, nullptr)) {
    error = "cannot write " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool readPng(const std::string& path, Image& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = "cannot read " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  // Decoding into a local leaves the caller's image untouched on failure.
  Image result;
  // The header read above has filled in the size; the buffer must exist before the decode.
  result.resize(static_cast<int>(png.width), static_cast<int>(png.height));
  const auto stride = -static_cast<png_int_32>(result.width * 4);
  if (!png_image_finish_read(&png, nullptr, result.pixels.data(), stride, nullptr)) {
    error = "cannot decode " + path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  image = std::move(result);
  return true;
}

}  // namespace engine
