/*
 * Checks that a visual effect's named properties exist from their first set, that an unset float
 * reads as 0, and that vectors and gradients come back as stored.
 */
#include "engine/render/visual_effect.h"

#include <gtest/gtest.h>

#include "engine/math/gradient.h"
#include "render_test_support.h"

namespace engine::test {
namespace {

TEST(VisualEffect, PropertiesExistOnceSet) {
  World world;
  auto& fx = world.createObject("Aura").addComponent<VisualEffect>();
  EXPECT_FALSE(fx.hasFloat("Intensity"));
  EXPECT_FLOAT_EQ(fx.getFloat("Intensity"), 0.0f);
  fx.setFloat("Intensity", 2);
  fx.setVector2("Size", {1, 2});
  fx.setVector3("Centre", {1, 2, 3});
  Gradient g;
  g.setKeys({{Color::red(), 0}, {Color::blue(), 1}}, {});
  fx.setGradient("Tint", g);
  EXPECT_TRUE(fx.hasFloat("Intensity"));
  EXPECT_FLOAT_EQ(fx.getFloat("Intensity"), 2);
  // Lookups go by type as well as name, so a float does not answer for a vector.
  EXPECT_FALSE(fx.hasVector2("Intensity"));
  EXPECT_EQ(fx.getVector2("Size"), (Vector2{1, 2}));
  EXPECT_EQ(fx.getVector3("Centre"), (Vector3{1, 2, 3}));
  EXPECT_TRUE(fx.hasGradient("Tint"));
  EXPECT_EQ(fx.getGradient("Tint"), g);
}

}  // namespace
}  // namespace engine::test
