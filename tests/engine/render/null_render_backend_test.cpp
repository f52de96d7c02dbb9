/*
 * Reads back a 4 by 4 target that a camera has only cleared, and expects the clear colour in the
 * texture that receives the pixels.
 */
#include "engine/render/null_render_backend.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/texture.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

TEST(ReadPixels, TheRecordingBackEndReturnsTheClearColour) {
  World world;
  auto& pipeline = world.service<RenderPipeline>();
  auto& rt = world.createAsset<RenderTexture>(4, 4, 24);
  auto& camera = world.createObject("Cam").addComponent<Camera>();
  camera.setTargetTexture(&rt);
  camera.setClearFlags(CameraClearFlags::SolidColor);
  camera.setBackgroundColor(Color::blue());
  world.step(kFrame);
  auto& out = world.createAsset<Texture2D>(4, 4);
  EXPECT_TRUE(pipeline.readPixels(&rt, 0, 0, 4, 4, out));
  EXPECT_EQ(out.getPixel(3, 3), Color::blue());
  // Starting at 2 with a width of 4 would reach column 6 of a target 4 wide, so the call returns
  // false.
  EXPECT_FALSE(pipeline.readPixels(&rt, 2, 2, 4, 4, out));  // outside the source
}

}  // namespace
}  // namespace engine::test
