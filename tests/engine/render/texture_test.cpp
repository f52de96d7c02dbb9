/*
 * Checks that a render texture refuses a width change between create() and release(), and that a
 * 2D texture reads back written pixels and resolves coordinates past its edge by the wrap mode.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace engine::test {
namespace {

TEST(RenderTexture, StorageSettingsOnlyChangeWhileReleased) {
  World world;
  LogCapture log(world.logger());
  auto& rt = world.createAsset<RenderTexture>(100, 50, 24);
  EXPECT_FALSE(rt.isCreated());
  rt.setAntiAliasing(3);  // rounded to a supported count, with an error
  EXPECT_EQ(rt.antiAliasing(), 2);
  EXPECT_TRUE(rt.create());
  // Drops the error logged for the sample count, so the single line counted below comes from the
  // refused width.
  log.clear();
  rt.setWidth(10);
  EXPECT_EQ(rt.width(), 100);
  EXPECT_EQ(log.lines().size(), 1u);
  rt.release();
  EXPECT_FALSE(rt.isCreated());
  rt.setWidth(10);
  EXPECT_EQ(rt.width(), 10);
}

TEST(Texture2D, PixelsRoundTripAndFollowTheWrapMode) {
  World world;
  auto& t = world.createAsset<Texture2D>(2, 2);
  t.setPixel(0, 0, Color::red());
  t.setPixel(1, 0, Color::green());
  t.apply();
  EXPECT_EQ(t.getPixel(0, 0), Color::red());
  EXPECT_EQ(t.getPixel(2, 0), Color::red());  // repeats
  t.setWrapMode(TextureWrapMode::Clamp);
  // Clamping takes x = 5 to the last column, 1.
  EXPECT_EQ(t.getPixel(5, 0), Color::green());
  EXPECT_EQ(t.getPixel(0, 1), Color::clear());
}

}  // namespace
}  // namespace engine::test
