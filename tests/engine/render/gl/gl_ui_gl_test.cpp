#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

// A camera at the origin looking along +z over a blue background; canvases in front of it.
class GlUiTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    camera = &addCamera("Camera", {0, 0, 0}, Color::blue());
  }

  // A world-space canvas 100 x 100 units at 2 m, 5 m across: wider than the camera's view.
  Canvas& worldCanvas(const std::string& name, float z = 2.0f) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition({0, 0, z});
    o.transform().setLocalScale(Vector3::one() * 0.05f);
    o.addComponent<RectTransform>();
    Canvas& c = o.addComponent<Canvas>();
    c.setRenderMode(RenderMode::WorldSpace);
    return c;
  }

  // An image filling its parent (a canvas or another element).
  UiImage& image(Transform& parent, Color color, const std::string& name = "Image") {
    SceneObject& o = world.createObject(name, &parent);
    o.addComponent<RectTransform>().stretch();
    UiImage& i = o.addComponent<UiImage>();
    i.setColor(color);
    return i;
  }

  Camera* camera = nullptr;
};

TEST_F(GlUiTest, ACanvasGroupBlendsItsImagesOverTheBackgroundByItsAlpha) {
  struct Case {
    const char* what;
    float outer, inner;  // group alphas: on the canvas, on the image (1: no group)
    Color expected;
  };
  const Case cases[] = {
      {"no fading", 1.0f, 1.0f, Color::red()},
      {"half", 0.5f, 1.0f, {0.5f, 0.0f, 0.5f, 1.0f}},
      {"half of half, nested", 0.5f, 0.5f, {0.25f, 0.0f, 0.75f, 1.0f}},
      {"none", 0.0f, 1.0f, Color::blue()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas& canvas = worldCanvas(c.what);
    UiImage& red = image(canvas.transform(), Color::red());
    if (c.outer < 1.0f) canvas.sceneObject().addComponent<CanvasGroup>().setAlpha(c.outer);
    if (c.inner < 1.0f) red.sceneObject().addComponent<CanvasGroup>().setAlpha(c.inner);
    world.step(kFrame);
    const Image screen = display();
    EXPECT_TRUE(pixelIs(screen, 32, 32, c.expected));
    EXPECT_TRUE(pixelIs(screen, 2, 61, c.expected));
    world.destroyImmediate(canvas.sceneObject());
  }
}

TEST_F(GlUiTest, ImagesDrawInHierarchyOrderWithTheirOwnRectsAndTextures) {
  Canvas& canvas = worldCanvas("Panel");
  image(canvas.transform(), Color::green(), "Back");
  // The middle fifth of the canvas, textured red on the left and yellow on the right.
  UiImage& tile = image(canvas.transform(), Color::white(), "Tile");
  auto& rect = *tile.getComponent<RectTransform>();
  rect.setAnchorMin({0.5f, 0.5f});
  rect.setAnchorMax({0.5f, 0.5f});
  rect.setSizeDelta({20, 20});
  tile.setTexture(texture(2, 1, {Color::red(), Color::yellow()}));
  world.step(kFrame);
  const Image screen = display();
  // 20 units are 1 m at 2 m: about 28 of the 64 pixels across, centred.
  EXPECT_TRUE(pixelIs(screen, 24, 32, Color::red()));
  EXPECT_TRUE(pixelIs(screen, 40, 32, Color::yellow()));
  EXPECT_TRUE(pixelIs(screen, 4, 32, Color::green()));
  EXPECT_TRUE(pixelIs(screen, 32, 60, Color::green()));
}

TEST_F(GlUiTest, AWorldCanvasIsHiddenBehindOpaqueSurfacesAndSkippedByMaskedCameras) {
  Canvas& canvas = worldCanvas("Panel");
  image(canvas.transform(), Color::red());
  quad("Wall", {0.6f, 0, 1.5f}, colored("Unlit/Color", Color::green()), 1.0f);
  world.step(kFrame);
  Image screen = display();
  EXPECT_TRUE(pixelIs(screen, 8, 32, Color::red()));
  EXPECT_TRUE(pixelIs(screen, 44, 32, Color::green()));  // the wall stands in front

  canvas.sceneObject().setLayer(Layers::kUI);
  camera->setCullingMask(kAllLayers & ~layerBit(Layers::kUI));
  world.step(kFrame);
  screen = display();
  EXPECT_TRUE(pixelIs(screen, 8, 32, Color::blue()));
}

TEST_F(GlUiTest, AScreenCanvasCoversEveryEyeOverTheCamerasPicture) {
  camera->setStereoEnabled(true);
  SceneObject& o = world.createObject("Overlay");
  Canvas& overlay = o.addComponent<Canvas>();
  ASSERT_EQ(overlay.renderMode(), RenderMode::ScreenSpaceOverlay);
  // The lower-left quarter of the screen.
  UiImage& corner = image(o.transform(), Color::red());
  auto& rect = *corner.getComponent<RectTransform>();
  rect.setAnchorMax({0.5f, 0.5f});
  o.addComponent<CanvasGroup>().setAlpha(0.5f);
  world.step(kFrame);
  for (StereoEye eye : {StereoEye::Left, StereoEye::Right}) {
    const Image picture = display(eye);
    EXPECT_TRUE(pixelIs(picture, 8, 8, {0.5f, 0.0f, 0.5f, 1.0f}));
    EXPECT_TRUE(pixelIs(picture, 56, 56, Color::blue()));
  }
  // A second frame draws it once more over a fresh picture, not over the last one.
  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(StereoEye::Left), 8, 8, {0.5f, 0.0f, 0.5f, 1.0f}));
}

}  // namespace
}  // namespace engine::test
