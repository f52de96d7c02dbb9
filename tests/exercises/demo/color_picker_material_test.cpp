// The colour picker: while its repeat button is held, the texture's pixel under the mouse (8
// pixels in from the button's corner, rows counted from the bottom) becomes the shared
// material's "_Tint".
#include "exercises/demo/color_picker_material.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "tests/support/log_capture.h"
#include "tests/support/math_matchers.h"

namespace {

using engine::Color;

constexpr float kFrame = 1.0f / 72.0f;
constexpr int kScreen = 512;

class ColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    texture.setFilterMode(engine::FilterMode::Point);
    // Every pixel its own colour: red counts columns, green rows.
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        texture.setPixel(x, y, {static_cast<float>(x) / 255, static_cast<float>(y) / 255, 0.5f, 1});
      }
    }
    texture.apply();
    material.setColor("_Tint", Color::white());
    picker.targetSharedMaterial = material;
    picker.colorPickerTexture = texture;
    picker.guiTextureX = 10;
    picker.guiTextureY = 20;
    input.feed().setScreenSize(kScreen, kScreen);
  }

  // The mouse at GUI coordinates (from the top left), with the left button as given.
  void mouse(float x, float y, bool down) {
    input.feed().setMousePosition({x, static_cast<float>(kScreen - 1) - y});
    input.feed().setMouseButton(0, down);
    world.step(kFrame);
  }
  Color tint() const { return material.getColor("_Tint"); }
  static Color pixel(int column, int row) {
    return {static_cast<float>(column) / 255, static_cast<float>(row) / 255, 0.5f, 1};
  }

  test_support::QuietWorld world;
  engine::Input& input = world.service<engine::Input>();
  engine::Texture2D& texture = world.createAsset<engine::Texture2D>(256, 256);
  engine::Material& material =
      world.createAsset<engine::Material>(world.service<engine::Shaders>().find("Unlit/Color"));
  ColorPicker_Material& picker = world.createObject("Picker").addComponent<ColorPicker_Material>();
};

TEST_F(ColorPickerTest, AtTheButtonsTopLeftCornerItSamplesColumn8AndRowHeightMinus8) {
  mouse(10, 20, true);
  EXPECT_TRUE(test_support::near(tint(), pixel(8, 248), 2.0f / 255));
}

TEST_F(ColorPickerTest, WhileHeldTheColourFollowsTheMouse) {
  mouse(10, 20, true);
  mouse(110, 70, true);  // still held, further in
  EXPECT_TRUE(test_support::near(tint(), pixel(108, 198), 2.0f / 255));
}

TEST_F(ColorPickerTest, NothingChangesUnlessTheButtonIsHeldOverIt) {
  mouse(50, 50, false);  // over it, not pressed
  EXPECT_TRUE(test_support::near(tint(), Color::white()));
  mouse(400, 400, true);  // pressed outside it
  EXPECT_TRUE(test_support::near(tint(), Color::white()));
  mouse(50, 50, true);  // dragged in: the press was not on the button
  EXPECT_TRUE(test_support::near(tint(), Color::white()));
}

TEST_F(ColorPickerTest, WithoutATextureOrMaterialTheButtonDoesNothing) {
  picker.colorPickerTexture = nullptr;
  mouse(50, 50, true);
  picker.colorPickerTexture = texture;
  picker.targetSharedMaterial = nullptr;
  mouse(50, 50, false);
  mouse(50, 50, true);
  EXPECT_TRUE(test_support::near(tint(), Color::white()));
}

}  // namespace
