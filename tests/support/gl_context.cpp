#include "tests/support/gl_context.h"

#include <cstdlib>

#include "engine/render/gl/gl_context.h"

namespace test_support {

using namespace engine;

namespace {

std::string describe(Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ", " + std::to_string(c.a) + ")";
}

}  // namespace

::testing::AssertionResult pixelIs(const Image& image, int x, int y, Color expected,
                                   int tolerance) {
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

void GlDeviceTest::SetUp() {
  std::string error;
  auto context = GlContext::createHeadless(error);
  ASSERT_NE(context, nullptr) << "EGL gave no headless OpenGL context: " << error;
  device = std::make_shared<GlDevice>(std::move(context));
  device->makeCurrent();
}

void GlSceneTest::SetUp() {
  std::string error;
  renderer = GlRenderer::createHeadless(world, error, kSize, kSize);
  ASSERT_NE(renderer, nullptr) << "EGL gave no headless OpenGL context: " << error;
}

void GlSceneTest::TearDown() {
  EXPECT_FALSE(log.containsSubstring("OpenGL error"));
  renderer.reset();
}

Camera& GlSceneTest::addCamera(const std::string& name, Vector3 position, Color background) {
  SceneObject& o = world.createObject(name);
  o.transform().setPosition(position);
  Camera& camera = o.addComponent<Camera>();
  camera.setClearFlags(CameraClearFlags::SolidColor);
  camera.setBackgroundColor(background);
  return camera;
}

Material& GlSceneTest::material(std::string_view shaderName) {
  Shader* shader = shaders.find(shaderName);
  EXPECT_NE(shader, nullptr) << shaderName;
  return world.createAsset<Material>(shader);
}

Material& GlSceneTest::colored(std::string_view shaderName, Color c) {
  Material& m = material(shaderName);
  m.setColor(c);
  return m;
}

MeshRenderer& GlSceneTest::quad(const std::string& name, Vector3 position, Material& m, float size,
                                int layer) {
  return meshObject(name, createQuadMesh(world, size, size), position, m, layer);
}

MeshRenderer& GlSceneTest::meshObject(const std::string& name, Mesh& mesh, Vector3 position,
                                      Material& m, int layer) {
  SceneObject& o = world.createObject(name);
  o.setLayer(layer);
  o.transform().setPosition(position);
  o.addComponent<MeshFilter>().setSharedMesh(mesh);
  MeshRenderer& r = o.addComponent<MeshRenderer>();
  r.setSharedMaterial(m);
  return r;
}

Texture2D& GlSceneTest::texture(int width, int height, std::initializer_list<Color> pixels) {
  Texture2D& t = world.createAsset<Texture2D>(width, height);
  t.setFilterMode(FilterMode::Point);
  t.setWrapMode(TextureWrapMode::Clamp);
  int i = 0;
  for (Color c : pixels) {
    t.setPixel(i % width, i / width, c);
    ++i;
  }
  t.apply();
  return t;
}

Image GlSceneTest::display(StereoEye eye) {
  Image image;
  EXPECT_TRUE(renderer->readEye(eye, image));
  return image;
}

}  // namespace test_support
