/*
 * Checks that the pool lends a released texture again only for an equal description, and that its
 * counts follow what happens to the textures. A texture leaves the pool when the world destroys it
 * or when it has lain unused for enough frames. The tests compare pointers to tell reuse from a
 * new texture, and read the null backend to see that the backend's textures are freed too.
 */
#include "engine/render/render_texture_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/null_render_backend.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

// The pool is a service of the world, so world has to be declared first.
class PoolTest : public ::testing::Test {
 protected:
  World world;
  RenderTexturePool& pool = world.service<RenderTexturePool>();
};

TEST_F(PoolTest, ReleasedTexturesAreReusedForEqualDescriptions) {
  RenderTexture* a = pool.getTemporary(256, 256, 24, RenderTextureFormat::DefaultHDR, 4);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isCreated());
  EXPECT_EQ(a->width(), 256);
  EXPECT_EQ(a->format(), RenderTextureFormat::DefaultHDR);
  EXPECT_EQ(a->antiAliasing(), 4);
  pool.releaseTemporary(a);
  // This also takes a again, which the first case below depends on.
  EXPECT_EQ(pool.getTemporary(256, 256, 24, RenderTextureFormat::DefaultHDR, 4), a);

  // Anything different, or the same while still taken, gets a texture of its own.
  struct Case {
    const char* name;
    RenderTextureDescriptor d;
  };
  // The first row repeats a's description exactly; each later row changes one field of it.
  const Case cases[] = {
      {"still in use", {256, 256, RenderTextureFormat::DefaultHDR, 24, 4, false, false}},
      {"size", {128, 256, RenderTextureFormat::DefaultHDR, 24, 4, false, false}},
      {"format", {256, 256, RenderTextureFormat::Default, 24, 4, false, false}},
      {"depth", {256, 256, RenderTextureFormat::DefaultHDR, 0, 4, false, false}},
      {"samples", {256, 256, RenderTextureFormat::DefaultHDR, 24, 1, false, false}},
      {"mips", {256, 256, RenderTextureFormat::DefaultHDR, 24, 4, true, false}},
  };
  std::vector<RenderTexture*> seen{a};
  for (const Case& c : cases) {
    RenderTexture* t = pool.getTemporary(c.d);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), t), 0) << c.name;
    seen.push_back(t);
  }
  // Nothing was released in the loop, so both counts are 7: a and the six cases.
  EXPECT_EQ(pool.size(), seen.size());
  EXPECT_EQ(pool.inUseCount(), seen.size());
}

TEST_F(PoolTest, DestroyedTexturesLeaveThePool) {
  RenderTexture* a = pool.getTemporary(64, 64);
  RenderTexture* b = pool.getTemporary(64, 64);
  EXPECT_EQ(pool.size(), 2u);
  // Destroyed while still taken: the pool has to drop its entry without a release.
  world.destroyImmediate(*a);
  EXPECT_EQ(pool.size(), 1u);
  pool.releaseTemporary(b);
  EXPECT_EQ(pool.getTemporary(64, 64), b);
  EXPECT_EQ(pool.size(), 1u);
}

TEST_F(PoolTest, UnusedTexturesAreFreedAfterAWhile) {
  // The reference cast throws std::bad_cast if the world runs on another backend.
  auto& backend = dynamic_cast<NullRenderBackend&>(world.service<RenderPipeline>().backend());
  RenderTexture* kept = pool.getTemporary(32, 32);
  // Taken and given back at once, so this one is idle while kept stays in use.
  pool.releaseTemporary(pool.getTemporary(16, 16));
  EXPECT_EQ(backend.liveRenderTextures(), 2);
  test_support::stepFrames(world, RenderTexturePool::kUnusedFramesBeforeFree + 1);
  EXPECT_EQ(pool.size(), 1u);  // the one still taken stays
  EXPECT_TRUE(kept->isAlive());
  EXPECT_EQ(backend.liveRenderTextures(), 1);
}

TEST_F(PoolTest, ReleasingATextureFromElsewhereIsAnError) {
  LogCapture log(world.logger());
  auto& own = world.createAsset<RenderTexture>(8, 8, 0);
  pool.releaseTemporary(&own);
  pool.releaseTemporary(nullptr);
  // Two releases but one line, so one of the two has to be silent.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(pool.size(), 0u);
}

}  // namespace
}  // namespace engine::test
