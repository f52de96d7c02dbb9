/*
 * Saves images as PNG files, reads them back and compares every pixel, first with hand-set colours
 * and then with a rendered picture. An image counts its rows from the bottom while the file holds
 * the top row first, so rows are turned over on the way out and again on the way in. A round trip
 * alone would not notice if both turns were left out, so the first test also reads the file with
 * libpng directly.
 */
#include <png.h>

#include <cstring>
#include <filesystem>

#include "gl_test_support.h"

namespace engine::test {
namespace {

std::string tempPath(const std::string& name) {
  return (std::filesystem::path(::testing::TempDir()) / name).string();
}

TEST(PngTest, FilesKeepEveryPixelAndStoreTheTopRowFirst) {
  Image image;
  image.resize(3, 2);
  image.at(0, 0) = {255, 0, 0, 255};  // bottom left
  image.at(2, 0) = {0, 255, 0, 128};
  image.at(0, 1) = {0, 0, 255, 255};  // top left
  // Colour under zero alpha must survive too.
  image.at(2, 1) = {10, 20, 30, 0};
  const std::string path = tempPath("png_test_pixels.png");
  std::string error;
  ASSERT_TRUE(writePng(path, image, error)) << error;

  Image back;
  ASSERT_TRUE(readPng(path, back, error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, image.pixels);

  // Read top down as any viewer would: the first row is the image's top row.
  png_image raw;
  // libpng's simplified API wants the struct zeroed and its version set before reading begins; the
  // format is chosen between the begin and finish calls.
  std::memset(&raw, 0, sizeof raw);
  raw.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&raw, path.c_str()));
  raw.format = PNG_FORMAT_RGBA;
  std::vector<Color32> rows(6);
  ASSERT_TRUE(png_image_finish_read(&raw, nullptr, rows.data(), 0, nullptr));
  EXPECT_EQ(rows[0], (Color32{0, 0, 255, 255}));
  // Index 3 is the first pixel of the second row, as rows are 3 wide.
  EXPECT_EQ(rows[3], (Color32{255, 0, 0, 255}));
  std::filesystem::remove(path);
}

TEST(PngTest, FailuresSayWhy) {
  std::string error;
  Image image;
  EXPECT_FALSE(writePng(tempPath("png_test_empty.png"), image, error));
  EXPECT_FALSE(error.empty());
  image.resize(1, 1);
  // Cleared so that the earlier message cannot pass for a new one.
  error.clear();
  EXPECT_FALSE(writePng("/nonexistent-folder/x.png", image, error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
  error.clear();
  EXPECT_FALSE(readPng(tempPath("png_test_missing.png"), image, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(image.width, 1);  // left as it was
}

using GlPngTest = GlSceneTest;

TEST_F(GlPngTest, ARenderedEyeRoundTripsThroughAFile) {
  addCamera("Camera", {0, 0, -2}, {0.1f, 0.2f, 0.3f, 0.0f});
  quad("Quad", {0, 0, 0}, colored("Unlit/Color", {1, 0.5f, 0, 1}));
  world.step(kFrame);
  const Image screen = display();
  ASSERT_TRUE(pixelIs(screen, 32, 32, {1, 0.5f, 0, 1}));
  EXPECT_EQ(screen.at(0, 0).a, 255);  // the display is opaque whatever the clear alpha

  const std::string path = tempPath("png_test_eye.png");
  std::string error;
  ASSERT_TRUE(writePng(path, screen, error)) << error;
  Image back;
  ASSERT_TRUE(readPng(path, back, error)) << error;
  EXPECT_EQ(back.pixels, screen.pixels);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine::test
