/*
 * Checks that resolving a multisampled render target gives each pixel the average of its stored
 * samples, and that doing so disturbs no GL state the caller had set. The fixture draws a slanted
 * triangle into a target, and a test then resolves it and reads the result back as floats. A plain
 * framebuffer blit of the same samples serves as the reference, so no expected pixel values are
 * written out for the averaging test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_resources.h"
#include "engine/render/gl/gl_sample_resolve.h"
#include "tests/support/gl_context.h"

namespace engine {
namespace {

constexpr int kSize = 16;

// Draws a bright triangle whose slanted edge crosses most pixels' samples unevenly.
class SampleResolveTest : public test_support::GlDeviceTest {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (!device) return;
    triangle = std::make_unique<test_support::FlatTriangles>(
        std::initializer_list<float>{-1.0f, -1.0f, 0.93f, -0.71f, -0.57f, 0.98f});
    // A fatal failure in SetUp keeps the test body from running with a triangle that has no
    // program.
    ASSERT_TRUE(triangle->ok()) << triangle->log();
  }
  void TearDown() override {
    // The triangle's GL objects belong to this context, so it must be current when they are
    // deleted.
    if (device) device->makeCurrent();
    triangle.reset();
  }

  // Gives a target whose samples hold the triangle over a dark blue clear, not yet resolved by
  // this helper, or null with a recorded failure when creation fails.
  std::unique_ptr<GlRenderTarget> drawn(RenderTextureFormat format, int samples) {
    RenderTextureDescriptor d;
    d.width = d.height = kSize;
    d.format = format;
    d.antiAliasing = samples;
    d.depthBits = 24;
    std::string error;
    auto target = GlRenderTarget::create(device, d, error);
    EXPECT_TRUE(target) << error;
    if (!target) return nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, target->drawFramebuffer());
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.0f, 0.1f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Red is above 1 on purpose. With two of four samples covered, a half-float target averages to
    // (3 + 3 + 0 + 0) / 4 = 1.5, while an 8-bit one stores 1 per covered sample and gives 0.5.
    triangle->draw({3.0f, 0.6f, 0.2f, 0.7f});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target->markDrawn();
    return target;
  }

  // The resolved pixels, as floats.
  static std::vector<float> pixels(GLuint framebuffer) {
    // Four floats a pixel, rows from the bottom up: channel c of pixel (x, y) is at (y * kSize +
    // x) * 4 + c.
    std::vector<float> out(kSize * kSize * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return out;
  }

  // The same samples resolved by a framebuffer blit into a plain texture of the same format.
  static std::vector<float> blitResolved(GlRenderTarget& target, GLenum internal) {
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, internal, kSize, kSize);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Blitting from a multisampled framebuffer to a single-sampled one makes GL itself do the
    // resolve. It needs source and destination rectangles of equal size, and colour formats that
    // match, which is why the caller passes the internal format.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.drawFramebuffer());
    glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize, kSize, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    std::vector<float> out = pixels(framebuffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return out;
  }

  std::unique_ptr<test_support::FlatTriangles> triangle;
};

TEST_F(SampleResolveTest, AveragesEverySampleAsABlitDoes) {
  struct Case {
    RenderTextureFormat format;
    GLenum internal;
    int samples;
  };
  // Two samples asked for may be stored as more: all stored ones count.
  for (const Case c : {Case{RenderTextureFormat::ARGB32, GL_RGBA8, 4},
                       Case{RenderTextureFormat::ARGB32, GL_RGBA8, 2},
                       Case{RenderTextureFormat::DefaultHDR, GL_RGBA16F, 4}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.internal)) + " x" + std::to_string(c.samples));
    auto target = drawn(c.format, c.samples);
    ASSERT_TRUE(target);
    // Taken from the samples before resolve() runs, so the reference does not depend on the code
    // under test.
    const std::vector<float> expected = blitResolved(*target, c.internal);
    target->resolve();
    const std::vector<float> got = pixels(target->resolvedFramebuffer());
    EXPECT_EQ(got, expected);
    // The edge must give partly covered pixels, or the test shows nothing.
    int partial = 0;
    // Steps from red to red. The clear colour has no red, so a value above 0.01 means the triangle
    // covers at least one sample; the upper bound is relative to the lower left pixel's red.
    for (std::size_t i = 0; i < got.size(); i += 4) {
      if (got[i] > 0.01f && got[i] < 0.99f * expected[0]) ++partial;
    }
    EXPECT_GT(partial, 4);
  }
}

TEST_F(SampleResolveTest, LeavesTheStateItTouchesAsItFoundIt) {
  auto target = drawn(RenderTextureFormat::ARGB32, 4);
  ASSERT_TRUE(target);
  GLuint otherTexture = 0;
  glGenTextures(1, &otherTexture);
  // Both unit 3, left active, and unit 0 get the texture, so a resolve that borrows either one
  // without restoring it is caught.
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, otherTexture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, otherTexture);
  glActiveTexture(GL_TEXTURE3);
  glUseProgram(triangle->program());
  glBindVertexArray(triangle->vertexArray());
  glViewport(1, 2, 3, 4);
  // A one-pixel scissor box and a mask without green and alpha would visibly spoil the resolve if
  // they stayed in force during it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);

  target->resolve();

  GLint value = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE3);
  // This query answers for the active unit only, so unit 3 is checked before switching to unit 0.
  glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &value);
  EXPECT_EQ(static_cast<GLuint>(value), otherTexture);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &value);
  EXPECT_EQ(static_cast<GLuint>(value), otherTexture);
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(static_cast<GLuint>(value), triangle->program());
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
  EXPECT_EQ(static_cast<GLuint>(value), triangle->vertexArray());
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(value, 0);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4}));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(std::vector<GLboolean>(mask, mask + 4),
            (std::vector<GLboolean>{GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}));
  // The scissor box and the colour mask did not limit the resolve.
  const std::vector<float> got = pixels(target->resolvedFramebuffer());
  // Blue of the top right pixel (15, 15), index 255 * 4 + 2 = 1022: outside both triangle and
  // scissor box, so it shows the clear colour. 0.4 is exactly 102 / 255, so 8 bits lose nothing.
  EXPECT_FLOAT_EQ(got[(kSize * kSize - 1) * 4 + 2], 0.4f * 255.0f / 255.0f);
  // Green of pixel (1, 1), inside the triangle but outside the scissor box: 0.6 drawn against 0.1
  // cleared, in a channel the mask had switched off.
  EXPECT_GT(got[(1 * kSize + 1) * 4 + 1], 0.5f);
  glDeleteTextures(1, &otherTexture);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SampleResolveTest, RefusesSampleCountsItHasNoProgramFor) {
  GlSampleResolve resolve;
  // The counts tried are one, which is not multisampled, and one past the maximum; the last call
  // passes a zero width instead.
  EXPECT_FALSE(resolve.resolve(0, 1, kSize, kSize));
  EXPECT_FALSE(resolve.resolve(0, GlSampleResolve::kMaxSamples + 1, kSize, kSize));
  EXPECT_FALSE(resolve.resolve(0, 4, 0, kSize));
}

}  // namespace
}  // namespace engine
