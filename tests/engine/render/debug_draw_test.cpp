// Debug lines live for their duration in game time and reach the back end while they do.
#include "engine/render/debug_draw.h"

#include <gtest/gtest.h>

#include "engine/render/render_pipeline.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

class DebugDrawTest : public ::testing::Test {
 protected:
  // Steps one frame and returns how many lines it drew.
  std::size_t frame(float dt = kFrame) {
    world.step(dt);
    return debug.lineCount();
  }
  World world;
  RenderPipeline& pipeline = world.service<RenderPipeline>();
  DebugDraw& debug = world.service<DebugDraw>();
};

TEST_F(DebugDrawTest, ALineWithoutDurationShowsInOneFrame) {
  debug.drawLine({0, 0, 0}, {1, 0, 0}, Color::red());
  EXPECT_EQ(debug.lineCount(), 1u);
  EXPECT_EQ(frame(), 1u);  // drawn in this frame's rendering
  EXPECT_EQ(frame(), 0u);
}

TEST_F(DebugDrawTest, LinesExpireAfterTheirDurationInGameTime) {
  // A second at 0.1 s a frame: drawn while less than a second has passed, gone at a second.
  debug.drawLine({0, 0, 0}, {0, 1, 0}, Color::green(), 1.0f);
  debug.drawRay({0, 0, 0}, {0, 0, 2}, Color::blue(), 0.35f);
  ASSERT_EQ(debug.lines().size(), 2u);
  EXPECT_EQ(debug.lines()[1].to, (Vector3{0, 0, 2}));
  std::vector<std::size_t> counts;
  for (int i = 0; i < 12; ++i) counts.push_back(frame(0.1f));
  // Frames render at 0.1, 0.2, ... s. The one at 0.4 s no longer draws the 0.35 s ray, the one
  // at 1.0 s no longer draws the one-second line.
  const std::vector<std::size_t> expected{2, 2, 2, 1, 1, 1, 1, 1, 1, 0, 0, 0};
  EXPECT_EQ(counts, expected);
}

TEST_F(DebugDrawTest, DurationsCountFromWhenTheLineWasDrawn) {
  for (int i = 0; i < 10; ++i) world.step(0.1f);
  debug.drawLine({}, {1, 1, 1}, Color::white(), 0.25f, false);
  EXPECT_FALSE(debug.lines()[0].depthTest);
  EXPECT_EQ(frame(0.1f), 1u);
  EXPECT_EQ(frame(0.1f), 1u);
  EXPECT_EQ(frame(0.1f), 0u);
}

TEST_F(DebugDrawTest, NegativeDurationsActAsNoneAndClearDropsEverything) {
  debug.drawLine({}, {1, 0, 0}, Color::red(), -3.0f);
  EXPECT_EQ(frame(), 1u);
  EXPECT_EQ(frame(), 0u);
  debug.drawLine({}, {1, 0, 0}, Color::red(), 100.0f);
  debug.clear();
  EXPECT_EQ(frame(), 0u);
}

TEST(DebugDrawWorlds, EachWorldHasItsOwnLines) {
  World a, b;
  a.service<DebugDraw>().drawLine({}, {1, 0, 0});
  EXPECT_EQ(a.service<DebugDraw>().lineCount(), 1u);
  EXPECT_EQ(b.service<DebugDraw>().lineCount(), 0u);
}

}  // namespace
}  // namespace engine::test
