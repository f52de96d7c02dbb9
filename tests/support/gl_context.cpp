/*
 * Supplies headless GL fixtures, scene builders and a pixel check. SetUp makes a device or a
 * renderer, the scene helpers then create cameras, meshes, materials and textures in the fixture's
 * world, and display reads an eye back as an Image for pixelIs to judge. FlatTriangles bypasses
 * the renderer and calls GL directly, so it works on whichever context is current.
 */
#include "tests/support/gl_context.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/gl/gl_context.h"
#include "engine/render/gl/gl_shader_stage.h"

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
  // The expected colour is rounded to 8 bits first, so tolerance counts 8-bit steps: at 3, an
  // expected channel of 128 accepts 125 to 131.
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
  // A fatal failure in SetUp makes gtest skip the test body, so tests can use device without a
  // null check.
  ASSERT_NE(context, nullptr) << "EGL gave no headless OpenGL context: " << error;
  device = std::make_shared<GlDevice>(std::move(context));
  device->makeCurrent();
}

// Two floats make one vertex, so 12 numbers give a count_ of 6, two triangles. Both compiles and
// the link report into log_, and ok() goes by program_ being non-zero.
FlatTriangles::FlatTriangles(std::initializer_list<float> corners)
    : count_(static_cast<int>(corners.size() / 2)) {
  const GLuint vs = compileGlStage(GL_VERTEX_SHADER, R"(#version 330 core
layout(location = 0) in vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); })",
                                   log_);
  const GLuint fs = compileGlStage(GL_FRAGMENT_SHADER, R"(#version 330 core
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; })",
                                   log_);
  program_ = linkGlProgram(vs, fs, log_);
  const std::vector<float> data(corners);
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  // Records the buffer bound at this moment in the bound vertex array, so both binds must come
  // first. Location 0 matches a_position in the shader, and stride 0 means the pairs are tightly
  // packed.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  glBindVertexArray(0);
}

// GL ignores the name 0 in these deletes, so a program that did not link needs no special case.
FlatTriangles::~FlatTriangles() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

void FlatTriangles::draw(Color color, int index) const {
  glUseProgram(program_);
  // glUniform4f writes to the program in use, so glUseProgram has to come before it.
  glUniform4f(glGetUniformLocation(program_, "u_color"), color.r, color.g, color.b, color.a);
  glBindVertexArray(vao_);
  if (index < 0) {
    glDrawArrays(GL_TRIANGLES, 0, count_);
  } else {
    // Three vertices to a triangle: index 2 starts at vertex 6.
    glDrawArrays(GL_TRIANGLES, index * 3, 3);
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

void GlSceneTest::SetUp() {
  std::string error;
  renderer = GlRenderer::createHeadless(world, error, kSize, kSize);
  ASSERT_NE(renderer, nullptr) << "EGL gave no headless OpenGL context: " << error;
}

void GlSceneTest::TearDown() {
  // Looks through the log of the whole test, so a logged GL error fails it even when the pixels
  // match.
  EXPECT_FALSE(log.containsSubstring("OpenGL error"));
  renderer.reset();
}

Camera& GlSceneTest::addCamera(const std::string& name, Vector3 position, Color background) {
  SceneObject& o = world.createObject(name);
  o.transform().setPosition(position);
  Camera& camera = o.addComponent<Camera>();
  // The background colour is what a solid-colour clear fills with, so the two settings belong
  // together.
  camera.setClearFlags(CameraClearFlags::SolidColor);
  camera.setBackgroundColor(background);
  return camera;
}

Material& GlSceneTest::material(std::string_view shaderName) {
  Shader* shader = shaders.find(shaderName);
  EXPECT_NE(shader, nullptr) << shaderName;
  return world.createAsset<Material>(shader);
}

// Makes a new material on each call, so colouring one object leaves the others as they were.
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
  // Point filtering and clamping keep neighbouring texels from blending, so tests can compare with
  // the colours they gave.
  t.setFilterMode(FilterMode::Point);
  t.setWrapMode(TextureWrapMode::Clamp);
  int i = 0;
  for (Color c : pixels) {
    // Fills row by row: with width 4, the sixth colour (i = 5) lands in column 1 of row 1.
    t.setPixel(i % width, i / width, c);
    ++i;
  }
  t.apply();
  return t;
}

Image GlSceneTest::display(StereoEye eye) {
  Image image;
  // gtest's ASSERT macros need a void function, so a failed read is recorded as a non-fatal
  // failure and the image is returned regardless.
  EXPECT_TRUE(renderer->readEye(eye, image));
  return image;
}

}  // namespace test_support
