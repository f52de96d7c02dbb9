#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_resources.h"
#include "engine/render/gl/gl_shader_stage.h"
#include "tests/support/gl_context.h"

namespace engine {
namespace {

constexpr int kSize = 16;

// A multisampled target filled edge to edge (a composite) and then drawn over with a triangle
// whose slanted edge covers pixels' samples unevenly, once through the samples and once with
// the fill written straight into the sampled texture.
class ResolvedDrawTest : public test_support::GlDeviceTest {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (!device) return;
    std::string log;
    const GLuint vs = compileGlStage(GL_VERTEX_SHADER, R"(#version 330 core
layout(location = 0) in vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); })",
                                     log);
    const GLuint fs = compileGlStage(GL_FRAGMENT_SHADER, R"(#version 330 core
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; })",
                                     log);
    program = linkGlProgram(vs, fs, log);
    ASSERT_NE(program, 0u) << log;
    // A full-screen triangle, then the slanted one.
    const float corners[] = {-1.0f, -1.0f, 3.0f,  -1.0f,  -1.0f,  3.0f,
                             -1.0f, -1.0f, 0.93f, -0.71f, -0.57f, 0.98f};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindVertexArray(0);
  }
  void TearDown() override {
    if (!device) return;
    device->makeCurrent();
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
  }

  std::unique_ptr<GlRenderTarget> target() {
    RenderTextureDescriptor d;
    d.width = d.height = kSize;
    d.antiAliasing = 4;
    d.depthBits = 24;
    std::string error;
    auto t = GlRenderTarget::create(device, d, error);
    EXPECT_TRUE(t) << error;
    return t;
  }

  // first: 0 the full-screen triangle, 3 the slanted one.
  void draw(GLuint framebuffer, int first, Color c) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kSize, kSize);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "u_color"), c.r, c.g, c.b, c.a);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, first, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  static std::vector<std::uint8_t> pixels(GlRenderTarget& t) {
    t.resolve();
    std::vector<std::uint8_t> out(kSize * kSize * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.resolvedFramebuffer());
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return out;
  }

  GLuint program = 0, vao = 0, vbo = 0;
  const Color fill{0.2f, 0.5f, 0.9f, 1.0f};
  const Color over{1.0f, 0.8f, 0.1f, 1.0f};
};

TEST_F(ResolvedDrawTest, AFillIntoTheSampledTextureThenDrawingGivesWhatTheSamplesWouldGive) {
  if (!device) GTEST_SKIP() << "no GL context";
  auto sampled = target();
  auto direct = target();
  ASSERT_TRUE(sampled && direct);

  draw(sampled->drawFramebuffer(), 0, fill);
  sampled->markDrawn();
  draw(direct->resolvedDrawFramebuffer(), 0, fill);
  direct->markResolvedDrawn();
  EXPECT_EQ(pixels(*direct), pixels(*sampled)) << "the fill alone";

  // Drawn over afterwards: the samples must have taken the fill first, or the uncovered samples
  // of the triangle's edge pixels (and everything outside it) would show what they held before.
  draw(sampled->drawFramebuffer(), 3, over);
  sampled->markDrawn();
  draw(direct->drawFramebuffer(), 3, over);
  direct->markDrawn();
  const std::vector<std::uint8_t> want = pixels(*sampled);
  EXPECT_EQ(pixels(*direct), want) << "drawn over";
  // The edge really mixes the two colours somewhere.
  bool mixed = false;
  for (std::size_t i = 0; i < want.size(); i += 4) {
    mixed = mixed || (want[i] != 51 && want[i] != 255);
  }
  EXPECT_TRUE(mixed);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace engine
