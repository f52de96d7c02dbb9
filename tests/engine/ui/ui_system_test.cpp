/*
 * Checks the UI from layout to picture: nested rectangles, fading by groups, the quads and hit
 * list of a canvas, and which canvases go to a camera or over the screen. A test builds a
 * hierarchy below a canvas, then either runs layout() alone for rectangles or steps a whole frame,
 * which also fills the geometry and the backend's record of draws. Quads follow hierarchy order
 * with four vertices apiece, so vertex 0 belongs to the first image drawn and vertex 4 to the
 * second.
 */
#include "engine/ui/ui_system.h"

#include <cmath>
#include <limits>

#include "engine/render/camera.h"
#include "engine/render/canvas_renderer.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_pipeline.h"
#include "ui_test_support.h"

namespace engine::test {
namespace {

// Allows for rounding in the layout arithmetic. A NaN makes its comparison false, so a broken
// rectangle cannot match.
bool same(const Rect& a, const Rect& b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f &&
         std::fabs(a.width - b.width) < 1e-4f && std::fabs(a.height - b.height) < 1e-4f;
}

using UiSystemTest = UiTest;

TEST_F(UiSystemTest, LayoutNestsRectanglesFromTheCanvasDown) {
  Canvas& canvas = worldCanvas("Panel", {200, 100});
  RectTransform& body = element("Body", canvas.transform());
  body.stretch();
  // Added to the stretched extent, this takes 10 off each side: 200 x 100 becomes 180 x 80.
  body.setSizeDelta({-20, -20});
  RectTransform& badge = element("Badge", body.transform());
  badge.setAnchorMin({1, 1});
  badge.setAnchorMax({1, 1});
  badge.setPivot({1, 1});
  badge.setSizeDelta({10, 10});
  badge.setAnchoredPosition({-5, -5});
  // A plain object between takes its parent's rectangle.
  SceneObject& group = world.createObject("Group", &badge.transform());
  UiImage& dot = image("Dot", group.transform());
  dot.getComponent<RectTransform>()->stretch();

  ui.layout();
  EXPECT_TRUE(same(canvas.rect(), {-100, -50, 200, 100}));
  EXPECT_TRUE(same(body.canvasRect(), {-90, -40, 180, 80}));
  // The body's top-right corner is (90, 40). Moved by -5 it is (85, 35), and the pivot there puts
  // the 10 x 10 badge at (75, 25).
  EXPECT_TRUE(same(badge.canvasRect(), {75, 25, 10, 10}));
  EXPECT_TRUE(same(dot.canvasRect(), {75, 25, 10, 10}));
  EXPECT_TRUE(same(badge.rect(), {-10, -10, 10, 10}));  // relative to its pivot
  EXPECT_EQ(dot.canvas(), &canvas);
}

TEST_F(UiSystemTest, CanvasGroupsMultiplyTheirAlphaThroughTheHierarchy) {
  SceneObject& holder = world.createObject("Holder");
  // This group sits above the canvas, and its alpha still reaches the images inside.
  holder.addComponent<CanvasGroup>().setAlpha(0.5f);
  Canvas& canvas = worldCanvas("Panel");
  canvas.transform().setParent(&holder.transform());
  canvas.sceneObject().addComponent<CanvasGroup>().setAlpha(0.5f);
  UiImage& outer = image("Outer", canvas.transform());
  UiImage& inner = image("Inner", outer.transform(), {1, 1, 1, 0.8f});
  inner.sceneObject().addComponent<CanvasGroup>().setAlpha(0.5f);
  // A second group on the same object: were it counted, its alpha of 0 would wipe out the inner
  // image.
  CanvasGroup& disabled = inner.sceneObject().addComponent<CanvasGroup>();
  disabled.setAlpha(0.0f);
  disabled.setEnabled(false);  // a disabled group fades nothing

  world.step(kFrame);
  const auto& v = canvas.geometry().vertices();
  ASSERT_EQ(canvas.geometry().quadCount(), 2u);
  // 0.25 x 255 = 63.75, rounded to 64.
  EXPECT_EQ(v[0].color.a, 64);                              // 0.5 x 0.5
  EXPECT_EQ(v[4].color.a, std::lround(0.8 * 0.125 * 255));  // 0.5 x 0.5 x 0.5 of its own 0.8
}

TEST_F(UiSystemTest, CanvasGroupAlphaStaysWithinZeroAndOne) {
  CanvasGroup& group = world.createObject("Group").addComponent<CanvasGroup>();
  // Pairs of alpha set and alpha read back. NaN turns into 0, so it cannot spread through the
  // product of nested groups.
  const float cases[][2] = {{0.25f, 0.25f},
                            {16.0f, 1.0f},
                            {-0.5f, 0.0f},
                            {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                            {std::numeric_limits<float>::infinity(), 1.0f}};
  for (const auto& c : cases) {
    group.setAlpha(c[0]);
    EXPECT_EQ(group.alpha(), c[1]) << c[0];
  }
}

TEST_F(UiSystemTest, HiddenPartsAreNeitherDrawnNorHitAndLaterSiblingsDrawOnTop) {
  Canvas& canvas = worldCanvas("Panel");
  UiImage& first = image("First", canvas.transform(), Color::red());
  UiImage& second = image("Second", canvas.transform(), Color::green());
  image("Inactive", canvas.transform()).sceneObject().setActive(false);
  image("Disabled", canvas.transform()).setEnabled(false);
  UiImage& decoration = image("Decoration", canvas.transform());
  decoration.setRaycastTarget(false);
  UiImage& passive = image("Passive", canvas.transform());
  passive.sceneObject().addComponent<CanvasGroup>().setBlocksRaycasts(false);

  world.step(kFrame);
  // Six images less the inactive and the disabled one. The decoration and the passive image are
  // drawn, but stay out of the hit list below.
  EXPECT_EQ(canvas.geometry().quadCount(), 4u);
  EXPECT_EQ(canvas.geometry().vertices()[0].color, (Color32{255, 0, 0, 255}));
  EXPECT_EQ(canvas.geometry().vertices()[4].color, (Color32{0, 255, 0, 255}));
  ASSERT_EQ(canvas.hits().size(), 2u);
  // Hits are listed in drawing order, so the topmost graphic comes last.
  EXPECT_EQ(canvas.hits()[0].graphic, &first);
  EXPECT_EQ(canvas.hits()[1].graphic, &second);
}

TEST_F(UiSystemTest, ACanvasBelowACanvasIsARootOfItsOwn) {
  Canvas& outer = worldCanvas("Outer");
  image("Back", outer.transform());
  Canvas& inner = worldCanvas("Inner", {50, 50});
  // Parenting does not merge the two: quads go to the nearest canvas above them, and the inner
  // canvas keeps its own size around its own centre.
  inner.transform().setParent(&outer.transform());
  image("Front", inner.transform());
  image("Second", inner.transform());
  world.step(kFrame);
  EXPECT_EQ(outer.geometry().quadCount(), 1u);
  EXPECT_EQ(inner.geometry().quadCount(), 2u);
  EXPECT_TRUE(same(inner.rect(), {-25, -25, 50, 50}));
}

TEST_F(UiSystemTest, WorldCanvasesAreDrawnByTheCamerasAndScreenCanvasesOverThem) {
  SceneObject& eye = world.createObject("Camera");
  eye.transform().setPosition({0, 0, -2});
  Camera& camera = eye.addComponent<Camera>();
  Canvas& panel = worldCanvas("Panel");
  image("Background", panel.transform());
  SceneObject& hud = world.createObject("Hud");
  // No mode is set, and the canvas turns up among the screen canvases below: overlay is the
  // default.
  Canvas& overlay = hud.addComponent<Canvas>();
  image("Corner", hud.transform());
  auto& pipeline = world.service<RenderPipeline>();
  pipeline.setScreenSize(320, 200);
  // Casting to a reference throws if another backend is in use, which ends the test here instead
  // of reading the wrong object.
  auto& backend = dynamic_cast<NullRenderBackend&>(pipeline.backend());

  world.step(kFrame);
  const auto* draw = backend.lastDrawOf(camera);
  ASSERT_NE(draw, nullptr);
  ASSERT_EQ(backend.renderers(*draw).size(), 1u);
  EXPECT_EQ(backend.renderers(*draw)[0], &panel);
  EXPECT_EQ(panel.sharedMaterial()->renderQueue(), renderQueue::kTransparent);
  const auto screens = world.service<CanvasRegistry>().screenCanvases();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0], &overlay);
  // A screen canvas takes the screen's size and starts at (0, 0), whereas a world canvas is
  // centred on its pivot.
  EXPECT_TRUE(same(overlay.rect(), {0, 0, 320, 200}));
  EXPECT_EQ(overlay.referenceWidth(), 320);

  // Switching modes moves a canvas between the two lists.
  panel.setRenderMode(RenderMode::ScreenSpaceOverlay);
  overlay.setRenderMode(RenderMode::WorldSpace);
  world.step(kFrame);
  // Looked up again, so that the checks read the draw of the frame just stepped.
  draw = backend.lastDrawOf(camera);
  ASSERT_EQ(backend.renderers(*draw).size(), 1u);
  EXPECT_EQ(backend.renderers(*draw)[0], &overlay);
  EXPECT_EQ(world.service<CanvasRegistry>().screenCanvases()[0], &panel);

  // Out of the camera's layers, out of its picture.
  overlay.sceneObject().setLayer(Layers::kUI);
  camera.setCullingMask(layerBit(Layers::kDefault));
  world.step(kFrame);
  EXPECT_TRUE(backend.renderers(*backend.lastDrawOf(camera)).empty());
  // The two ways of leaving are covered together: deactivating the object for one canvas,
  // disabling the component for the other.
  hud.setActive(false);
  panel.setEnabled(false);
  world.step(kFrame);
  EXPECT_TRUE(world.service<CanvasRegistry>().screenCanvases().empty());
  EXPECT_TRUE(ui.canvases().empty());
}

}  // namespace
}  // namespace engine::test
