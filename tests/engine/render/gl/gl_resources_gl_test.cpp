#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_resources.h"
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
    // A full-screen triangle, then the slanted one.
    triangles = std::make_unique<test_support::FlatTriangles>(std::initializer_list<float>{
        -1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 0.93f, -0.71f, -0.57f, 0.98f});
    ASSERT_TRUE(triangles->ok()) << triangles->log();
  }
  void TearDown() override {
    if (device) device->makeCurrent();
    triangles.reset();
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

  // triangle: 0 the full-screen one, 1 the slanted one.
  void draw(GLuint framebuffer, int triangle, Color c) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kSize, kSize);
    triangles->draw(c, triangle);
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

  std::unique_ptr<test_support::FlatTriangles> triangles;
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
  draw(sampled->drawFramebuffer(), 1, over);
  sampled->markDrawn();
  draw(direct->drawFramebuffer(), 1, over);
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

// Readers of the samples themselves (a portal surface averaging a view's samples) must not see
// samples never drawn (they are not even sized until then), nor samples a fill into the sampled
// texture left behind.
TEST_F(ResolvedDrawTest, SamplesLeftBehindAreNotOfferedToReadersOfSamples) {
  if (!device) GTEST_SKIP() << "no GL context";
  auto t = target();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->sampleTexture(), 0u);
  draw(t->drawFramebuffer(), 0, fill);
  t->markDrawn();
  EXPECT_NE(t->sampleTexture(), 0u);
  draw(t->resolvedDrawFramebuffer(), 0, over);
  t->markResolvedDrawn();
  EXPECT_EQ(t->sampleTexture(), 0u);
  t->drawFramebuffer();  // brings the samples up to date
  EXPECT_NE(t->sampleTexture(), 0u);
}

}  // namespace
}  // namespace engine
