// A world drawn by the GL back end on a headless context (Mesa's software rasterizer through EGL
// when there is no GPU), with scene and pixel helpers for the GPU tests. Pixels are compared with
// a small tolerance for 8-bit rounding.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/logger.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "tests/support/frame_stepper.h"

namespace test_support {

// Display buffers are this many pixels square.
inline constexpr int kSize = 64;

::testing::AssertionResult pixelIs(const engine::Image& image, int x, int y, engine::Color expected,
                                   int tolerance = 3);

// A bare headless GL device, current, for tests of the back end's own GL pieces.
class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::shared_ptr<engine::GlDevice> device;
};

// Triangles given in clip space (x, y pairs, three corners each), drawn in one flat colour into
// whatever framebuffer and viewport are bound; for the GL back end's own tests. Needs a current
// context from construction to destruction.
class FlatTriangles {
 public:
  explicit FlatTriangles(std::initializer_list<float> corners);
  FlatTriangles(const FlatTriangles&) = delete;
  FlatTriangles& operator=(const FlatTriangles&) = delete;
  ~FlatTriangles();

  bool ok() const { return program_ != 0; }
  const std::string& log() const { return log_; }
  GLuint program() const { return program_; }
  GLuint vertexArray() const { return vao_; }
  // Triangle `index` (0 the first), or all of them when index < 0. Leaves no program or vertex
  // array bound.
  void draw(engine::Color color, int index = -1) const;

 private:
  std::string log_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  int count_ = 0;
};

class GlSceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // The renderer goes before the world.
  void TearDown() override;

  engine::GlRenderBackend& backend() { return *renderer->backend(); }

  // At position, looking along +z, clearing to the background colour.
  engine::Camera& addCamera(const std::string& name, engine::Vector3 position,
                            engine::Color background = engine::Color::black());

  engine::Material& material(std::string_view shaderName);
  engine::Material& colored(std::string_view shaderName, engine::Color c);

  // A square facing -z (towards the default cameras), `size` on a side.
  engine::MeshRenderer& quad(const std::string& name, engine::Vector3 position, engine::Material& m,
                             float size = 1.0f, int layer = 0);
  engine::MeshRenderer& meshObject(const std::string& name, engine::Mesh& mesh,
                                   engine::Vector3 position, engine::Material& m, int layer = 0);

  // Point-filtered, pixels given bottom row first.
  engine::Texture2D& texture(int width, int height, std::initializer_list<engine::Color> pixels);

  engine::Image display(engine::StereoEye eye = engine::StereoEye::Mono);

  engine::World world;
  engine::LogCapture log{world.logger()};
  engine::Shaders& shaders = world.service<engine::Shaders>();
  engine::RenderPipeline& pipeline = world.service<engine::RenderPipeline>();
  std::unique_ptr<engine::GlRenderer> renderer;
};

}  // namespace test_support
