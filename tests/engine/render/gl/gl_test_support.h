// A world drawn by the GL back end on a headless context, with scene and pixel helpers shared by
// the GPU tests. Pixels are compared with a small tolerance for 8-bit rounding.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/logger.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine::test {

inline constexpr float kFrame = 1.0f / 72.0f;
// Display buffers are this many pixels square.
inline constexpr int kSize = 64;

// Spells a colour out as "(r, g, b, a)" in bytes, so that a failed comparison can be read without
// a debugger.
inline std::string describe(Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ", " + std::to_string(c.a) + ")";
}

// Compares in bytes, after converting the expected colour. Each of the four channels, alpha
// included, may be off by up to the tolerance: with the default 3, an expected 128 accepts 125 to
// 131.
inline ::testing::AssertionResult pixelIs(const Image& image, int x, int y, Color expected,
                                          int tolerance = 3) {
  // Checked before at() is called, so a wrong coordinate becomes a failure with the image size in
  // it and not a stray read.
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the "
                                         << image.width << "x" << image.height << " image";
  }
  const Color32 a = image.at(x, y), e = toColor32(expected);
  const auto off = [tolerance](int u, int v) { return std::abs(u - v) > tolerance; };
  if (off(a.r, e.r) || off(a.g, e.g) || off(a.b, e.b) || off(a.a, e.a)) {
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << describe(a) << ", expected " << describe(e);
  }
  return ::testing::AssertionSuccess();
}

class GlSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Both sides are kSize, and the pixel coordinates in the tests count on that: (32, 32) is the
    // middle of the display.
    renderer = GlRenderer::createHeadless(world, error, kSize, kSize);
    ASSERT_NE(renderer, nullptr) << "EGL gave no headless OpenGL context: " << error;
  }
  // The renderer goes before the world.
  void TearDown() override {
    // A GL error logged at any time in the test fails it here, even when the pixels came out
    // right.
    EXPECT_FALSE(log.containsSubstring("OpenGL error"));
    renderer.reset();
  }

  GlRenderBackend& backend() { return *renderer->backend(); }

  // At position, looking along +z, clearing to the background colour.
  Camera& addCamera(const std::string& name, Vector3 position, Color background = Color::black()) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(position);
    Camera& camera = o.addComponent<Camera>();
    camera.setClearFlags(CameraClearFlags::SolidColor);
    camera.setBackgroundColor(background);
    return camera;
  }

  // EXPECT is used because the ASSERT macros need a function that returns nothing. An unknown name
  // marks the test as failed and the call goes on.
  Material& material(std::string_view shaderName) {
    Shader* shader = shaders.find(shaderName);
    EXPECT_NE(shader, nullptr) << shaderName;
    return world.createAsset<Material>(shader);
  }

  Material& colored(std::string_view shaderName, Color c) {
    Material& m = material(shaderName);
    m.setColor(c);
    return m;
  }

  // A square facing -z (towards the default cameras), `size` on a side.
  MeshRenderer& quad(const std::string& name, Vector3 position, Material& m, float size = 1.0f,
                     int layer = 0) {
    return meshObject(name, createQuadMesh(world, size, size), position, m, layer);
  }

  MeshRenderer& meshObject(const std::string& name, Mesh& mesh, Vector3 position, Material& m,
                           int layer = 0) {
    SceneObject& o = world.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(position);
    o.addComponent<MeshFilter>().setSharedMesh(mesh);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    return r;
  }

  // Point-filtered, pixels given bottom row first.
  Texture2D& texture(int width, int height, std::initializer_list<Color> pixels) {
    // Point filtering and clamping keep neighbouring texels from mixing, so the tests can expect
    // the exact colours they gave.
    Texture2D& t = world.createAsset<Texture2D>(width, height);
    t.setFilterMode(FilterMode::Point);
    t.setWrapMode(TextureWrapMode::Clamp);
    int i = 0;
    for (Color c : pixels) {
      // Fills row by row: with a width of 2, the third colour has i = 2 and lands at (0, 1). The
      // list must not hold more than width * height colours.
      t.setPixel(i % width, i / width, c);
      ++i;
    }
    t.apply();
    return t;
  }

  // Reads back the picture of one eye. Call it after world.step, as the picture shows the scene as
  // last drawn.
  Image display(StereoEye eye = StereoEye::Mono) {
    Image image;
    EXPECT_TRUE(renderer->readEye(eye, image));
    return image;
  }

  // The order of these members matters. The references and the log need the world to exist first,
  // and since members are destroyed in reverse, the world outlives them all.
  World world;
  LogCapture log{world.logger()};
  Shaders& shaders = world.service<Shaders>();
  RenderPipeline& pipeline = world.service<RenderPipeline>();
  std::unique_ptr<GlRenderer> renderer;
};

}  // namespace engine::test
