// The pulsing outline: a triangle wave between 0 and `range`, 0.5 s a period with the defaults.
#include "exercises/demo/animate_text.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/ui_text.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/log_capture.h"

namespace {

// Frames of a sixty-fourth of a second land on the quarter seconds exactly.
constexpr float kFrame = 1.0f / 64.0f;

TEST(AnimateText, TheOutlineRunsATriangleWave) {
  test_support::QuietWorld world;
  engine::SceneObject& title = world.createObject("Title");
  auto& text = title.addComponent<engine::UiText>();
  title.addComponent<AnimateText>();  // takes the text on its own object
  const struct {
    double at;
    float width;
  } wave[] = {{0.125, 0.025f}, {0.25, 0.05f}, {0.375, 0.025f}, {0.5, 0}, {0.75, 0.05f}, {1.0, 0}};
  for (const auto& w : wave) {
    test_support::stepUntilTime(world, w.at, kFrame);
    EXPECT_NEAR(text.outlineWidth(), w.width, 1e-4f) << "at " << w.at;
  }
}

TEST(AnimateText, TheSpeedAndRangeShapeTheWave) {
  test_support::QuietWorld world;
  engine::SceneObject& title = world.createObject("Title");
  auto& text = title.addComponent<engine::UiText>();
  auto& pulse = world.createObject("Pulse").addComponent<AnimateText>();
  pulse.myTextMeshPro = text;
  pulse.speed = 1;
  pulse.range = 0.5f;
  test_support::stepUntilTime(world, 0.5, kFrame);
  EXPECT_NEAR(text.outlineWidth(), 0.5f, 1e-4f);
  test_support::stepUntilTime(world, 1.25, kFrame);
  EXPECT_NEAR(text.outlineWidth(), 0.25f, 1e-4f);
  pulse.range = 0;  // nothing to pulse
  world.step(kFrame);
  EXPECT_EQ(text.outlineWidth(), 0.0f);
}

TEST(AnimateText, SettingTheThicknessWithoutATextDoesNothing) {
  test_support::QuietWorld world;
  auto& pulse = world.createObject("Pulse").addComponent<AnimateText>();
  world.step(kFrame);
  pulse.SetOutlineThickness(0.3f);
  EXPECT_FALSE(pulse.myTextMeshPro);
}

}  // namespace
