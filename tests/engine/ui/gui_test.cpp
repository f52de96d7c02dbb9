/*
 * Drives immediate-mode GUI calls through whole frames: a test stores a lambda in a probe
 * component, feeds mouse state, steps the world and reads the call's result or the recorded draw
 * commands. A control reports its state as the return value of the call that draws it, so a result
 * belongs to the pass that produced it. The claim a press makes on a control lasts across frames,
 * which makes the order of feed changes and steps part of each scenario. The draw list carries the
 * number of its frame, so a stale list can be told from a fresh one.
 */
#include "engine/ui/gui.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/gui_draw_list.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/texture.h"

namespace engine::test {
namespace {

constexpr float kFrame = 1.0f / 72.0f;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Runs the test's GUI code in its GUI pass.
class GuiProbe : public Component {
 public:
  // The lambdas capture a test's locals by reference, so no frame may be stepped once those locals
  // are gone.
  std::function<void(World&)> pass;

  void onGUI() override {
    // Calling an empty std::function throws, so a probe without a pass has to skip the call.
    if (pass) pass(world());
  }
};

class GuiTest : public ::testing::Test {
 protected:
  GuiTest() { world.service<RenderPipeline>().setScreenSize(kScreenWidth, kScreenHeight); }

  // Moves the mouse to a point in GUI coordinates (the feed counts rows from the bottom).
  void mouseAt(float x, float y) {
    // Row 0 from the top is row 599 from the bottom, so a GUI y of 60 is fed as 539. Leaving out
    // the - 1 would put points one row off and break the edge cases.
    feed.setMousePosition({x, static_cast<float>(kScreenHeight - 1) - y});
  }
  void frame() { world.step(kFrame); }

  // Has to stay the first member: the references below are initialised from it in declaration
  // order.
  World world;
  Input& input = world.service<Input>();
  InputFeed& feed = input.feed();
  GuiDrawList& drawList = world.service<GuiDrawList>();
  GuiProbe& probe = world.createObject("gui").addComponent<GuiProbe>();
};

// Spans x from 100 to 180 and y from 50 to 90, so (120, 60) lies inside and (10, 10) outside.
const Rect kButton{100.0f, 50.0f, 80.0f, 40.0f};

TEST_F(GuiTest, RepeatButtonIsTrueOnEveryPassWhileHeldOverIt) {
  bool held = false;
  probe.pass = [&](World& w) { held = Gui::repeatButton(w, kButton, "hold"); };
  // The rows form one continuous gesture and depend on their order. Dragging out turns the result
  // false without ending the hold, so coming back turns it true again with no new press. The
  // top-left corner (100, 50) belongs to the button, while the right edge at 100 + 80 = 180 does
  // not.
  const struct {
    const char* what;
    float x, y;
    bool down;
    bool expect;
  } frames[] = {
      {"over, not pressed", 120, 60, false, false},
      {"pressed over it", 120, 60, true, true},
      {"held", 121, 61, true, true},
      {"held, on its top-left corner", 100, 50, true, true},
      {"held, dragged out", 300, 60, true, false},
      {"held, just past its right edge", 180, 60, true, false},
      {"held, back over it", 150, 70, true, true},
      {"released over it", 150, 70, false, false},
      {"idle over it", 150, 70, false, false},
  };
  for (const auto& f : frames) {
    mouseAt(f.x, f.y);
    feed.setMouseButton(Gui::kMouseButton, f.down);
    frame();
    EXPECT_EQ(held, f.expect) << f.what;
  }
}

TEST_F(GuiTest, OnlyTheControlThePressWentDownOnIsHeld) {
  const Rect other{300.0f, 50.0f, 80.0f, 40.0f};
  bool first = false, second = false;
  probe.pass = [&](World& w) {
    first = Gui::repeatButton(w, kButton, "a");
    second = Gui::repeatButton(w, other, "b");
  };
  // Pressed on neither, then dragged over one: nothing holds.
  mouseAt(10, 10);
  feed.setMouseButton(Gui::kMouseButton, true);
  frame();
  // The button is still down from the miss, and merely arriving over a control must not claim it.
  mouseAt(120, 60);
  frame();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  // A new press on the first, dragged over the second: the first stays claimed.
  feed.setMouseButton(Gui::kMouseButton, false);
  // The release gets a frame of its own, so the next press starts with nothing held and the mouse
  // already over the first button.
  frame();
  feed.setMouseButton(Gui::kMouseButton, true);
  frame();
  EXPECT_TRUE(first);
  // The claim is read from the service because the return values alone cannot tell which control
  // owns the press; 0 would mean none.
  EXPECT_EQ(world.service<Gui>().hotControl(), 1);
  mouseAt(320, 60);
  frame();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  // Other buttons are not the left one.
  feed.setMouseButton(Gui::kMouseButton, false);
  feed.setMouseButton(1, true);
  // The mouse still rests on the second button, so only the number of the mouse button keeps it
  // from being held.
  frame();
  frame();
  EXPECT_FALSE(second);
}

TEST_F(GuiTest, AClickShorterThanAFrameHoldsOncePassAndClicks) {
  bool held = false, clicked = false;
  const Rect below{100.0f, 100.0f, 80.0f, 40.0f};
  probe.pass = [&](World& w) {
    held = Gui::repeatButton(w, kButton, "hold");
    clicked = Gui::button(w, below, "click");
  };
  mouseAt(120, 60);
  // Both changes arrive before the frame runs. Looking only at the button's final state would miss
  // the press, yet it has to count for exactly one pass.
  feed.setMouseButton(Gui::kMouseButton, true);
  feed.setMouseButton(Gui::kMouseButton, false);
  frame();
  EXPECT_TRUE(held);
  frame();
  EXPECT_FALSE(held);

  mouseAt(120, 110);
  feed.setMouseButton(Gui::kMouseButton, true);
  feed.setMouseButton(Gui::kMouseButton, false);
  frame();
  // A click needs both a press and a release, and here one pass sees the two together.
  EXPECT_TRUE(clicked);
  frame();
  EXPECT_FALSE(clicked);
}

TEST_F(GuiTest, ButtonClicksWhenLetGoOverTheButtonItWentDownOn) {
  bool clicked = false;
  probe.pass = [&](World& w) { clicked = Gui::button(w, kButton, "ok"); };
  // A click is true only in the pass that sees the release, and only if press and release were
  // both over the button. The last rows cover the two halves: pressed inside but released outside,
  // then pressed outside and released inside.
  const struct {
    const char* what;
    float x, y;
    bool down;
    bool expect;
  } frames[] = {
      {"pressed over it", 120, 60, true, false},  {"held", 120, 60, true, false},
      {"released over it", 120, 60, false, true}, {"idle", 120, 60, false, false},
      {"pressed again", 120, 60, true, false},    {"dragged out", 10, 10, true, false},
      {"released outside", 10, 10, false, false}, {"pressed outside", 10, 10, true, false},
      {"dragged in", 120, 60, true, false},       {"released over it", 120, 60, false, false},
  };
  for (const auto& f : frames) {
    mouseAt(f.x, f.y);
    feed.setMouseButton(Gui::kMouseButton, f.down);
    frame();
    EXPECT_EQ(clicked, f.expect) << f.what;
  }
}

TEST_F(GuiTest, AReleaseInAFrameWithoutAPassLetsGo) {
  bool held = false;
  probe.pass = [&](World& w) { held = Gui::repeatButton(w, kButton, "hold"); };
  mouseAt(120, 60);
  feed.setMouseButton(Gui::kMouseButton, true);
  frame();
  ASSERT_TRUE(held);
  // A disabled probe gets no GUI pass, so the button is not called in the frame of the release and
  // cannot let go by itself.
  probe.setEnabled(false);
  feed.setMouseButton(Gui::kMouseButton, false);
  frame();
  // By the second frame the release is no longer new, so the resumed pass cannot rely on seeing it
  // happen.
  frame();
  probe.setEnabled(true);
  // Set to true beforehand, so that the check below fails if the pass does not run at all.
  held = true;
  frame();
  EXPECT_FALSE(held);
  EXPECT_EQ(world.service<Gui>().hotControl(), 0);
}

TEST_F(GuiTest, MouseInGuiCoordinatesCountsRowsFromTheTop) {
  // The flip is 599 - y: 400 from the bottom gives 199 from the top. Fractions survive it, as 0.25
  // gives 598.75.
  const struct {
    Vector2 input;  // pixels from the bottom left
    Vector2 gui;
  } cases[] = {
      {{0, 0}, {0, kScreenHeight - 1}},
      {{0, kScreenHeight - 1}, {0, 0}},
      {{250, 400}, {250, kScreenHeight - 1 - 400}},
      {{799.5f, 0.25f}, {799.5f, kScreenHeight - 1.25f}},
  };
  for (const auto& c : cases) {
    feed.setMousePosition(c.input);
    frame();
    const Vector2 gui = Gui::mousePosition(world);
    EXPECT_FLOAT_EQ(gui.x, c.gui.x);
    EXPECT_FLOAT_EQ(gui.y, c.gui.y);
  }
  // The feed's own screen height, the one a window flips its rows with, wins when it is known.
  feed.setScreenSize(640, 480);
  feed.setMousePosition({10, 470});
  frame();
  // 479 - 470 = 9; the pipeline's height of 600 would have given 129.
  EXPECT_FLOAT_EQ(Gui::mousePosition(world).y, 9.0f);
}

TEST_F(GuiTest, LabelWithATextureRecordsItsDraw) {
  Texture2D& texture = world.createAsset<Texture2D>(32, 16);
  const Rect rect{10.0f, 20.0f, 100.0f, 50.0f};
  probe.pass = [&](World& w) { Gui::label(w, rect, texture, Gui::skin(w).label); };
  frame();
  ASSERT_EQ(drawList.frame(), world.time().frameCount());
  ASSERT_EQ(drawList.commands().size(), 1u);
  const GuiDrawCommand& c = drawList.commands()[0];
  EXPECT_EQ(c.kind, GuiDrawKind::Texture);
  EXPECT_EQ(c.texture.get(), &texture);
  // Inside the label's padding, at its own size, the whole image, untinted, cut at the label.
  const RectOffset& pad = Gui::skin(world).label.padding;
  EXPECT_EQ(c.rect, (Rect{rect.x + static_cast<float>(pad.left),
                          rect.y + static_cast<float>(pad.top), 32.0f, 16.0f}));
  EXPECT_EQ(c.uv, (Rect{0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(c.color, Color::white());
  EXPECT_EQ(c.clip, rect);

  // The next frame's pass starts a new list.
  frame();
  // Two passes have recorded by now, so a list that was not restarted would hold two commands.
  EXPECT_EQ(drawList.commands().size(), 1u);
  // A frame without GUI calls leaves the old list, which then belongs to no frame shown.
  probe.pass = nullptr;
  frame();
  EXPECT_NE(drawList.frame(), world.time().frameCount());
}

TEST_F(GuiTest, ImagesShrinkToFitKeepingTheirShapeAndNeverGrow) {
  GuiStyle plain;  // no padding, upper left
  GuiStyle centred = plain;
  centred.alignment = TextAnchor::MiddleCenter;
  // The scale is the smallest of 1, 100 / width and 100 / height. A 200 x 100 image is halved to
  // 100 x 50 and a 100 x 400 one is quartered to 25 x 100, while 32 x 32 stays as it is. Centring
  // then splits the space left over: (100 - 32) / 2 = 34.
  const struct {
    int width, height;
    const GuiStyle* style;
    Rect expect;
  } cases[] = {
      {200, 100, &plain, {0, 0, 100, 50}},    {100, 400, &plain, {0, 0, 25, 100}},
      {32, 32, &plain, {0, 0, 32, 32}},       {32, 32, &centred, {34, 34, 32, 32}},
      {200, 100, &centred, {0, 25, 100, 50}},
  };
  for (const auto& c : cases) {
    Texture2D& texture = world.createAsset<Texture2D>(c.width, c.height);
    // Refers to this turn's texture and row, and is replaced before the next turn steps a frame.
    probe.pass = [&](World& w) { Gui::label(w, {0, 0, 100, 100}, texture, *c.style); };
    frame();
    ASSERT_EQ(drawList.commands().size(), 1u);
    EXPECT_EQ(drawList.commands()[0].rect, c.expect) << c.width << "x" << c.height;
  }
}

TEST_F(GuiTest, TextAndImageShareTheContentArea) {
  Texture2D& icon = world.createAsset<Texture2D>(16, 16);
  GuiStyle style;
  style.alignment = TextAnchor::MiddleCenter;
  style.fontSize = 20;
  style.normal.textColor = Color::red();
  probe.pass = [&](World& w) { Gui::label(w, {0, 0, 100, 40}, GuiContent("go", &icon), style); };
  frame();
  ASSERT_EQ(drawList.commands().size(), 2u);
  // The image is recorded before the text. Its y is (40 - 16) / 2 = 12.
  const GuiDrawCommand& image = drawList.commands()[0];
  const GuiDrawCommand& text = drawList.commands()[1];
  // The image keeps to the left, centred in height; the text takes what is left.
  EXPECT_EQ(image.rect, (Rect{0, 12, 16, 16}));
  EXPECT_EQ(text.kind, GuiDrawKind::Text);
  EXPECT_EQ(drawList.text(text), "go");
  // Starts at the image's right edge, 16, and keeps the remaining 100 - 16 = 84 of the width.
  EXPECT_EQ(text.rect, (Rect{16, 0, 84, 40}));
  EXPECT_EQ(text.fontSize, 20);
  EXPECT_EQ(text.alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(text.color, Color::red());
}

TEST_F(GuiTest, ButtonLooksNormalHoveredAndHeld) {
  // The expected colours are read from the skin itself, so changing the skin's palette does not
  // break this test.
  const GuiStyle& style = Gui::skin(world).button;
  probe.pass = [&](World& w) { Gui::button(w, kButton, "ok"); };
  const struct {
    const char* what;
    float x, y;
    bool down;
    const GuiStyleState* state;
  } frames[] = {
      {"mouse elsewhere", 10, 10, false, &style.normal},
      {"mouse over it", 120, 60, false, &style.hover},
      {"held over it", 120, 60, true, &style.active},
      {"held, dragged out", 10, 10, true, &style.normal},
  };
  // The mouse goes down in the third row and stays down in the fourth, where a button still
  // claimed but no longer under the mouse goes back to its normal look.
  for (const auto& f : frames) {
    mouseAt(f.x, f.y);
    feed.setMouseButton(Gui::kMouseButton, f.down);
    frame();
    ASSERT_EQ(drawList.commands().size(), 2u) << f.what;
    // The background comes first in the list and the label second, so the text is drawn over it.
    const GuiDrawCommand& background = drawList.commands()[0];
    const GuiDrawCommand& label = drawList.commands()[1];
    EXPECT_EQ(background.kind, GuiDrawKind::Rect) << f.what;
    EXPECT_EQ(background.rect, kButton) << f.what;
    EXPECT_EQ(background.color, f.state->background) << f.what;
    EXPECT_EQ(label.color, f.state->textColor) << f.what;
    EXPECT_EQ(drawList.text(label), "ok") << f.what;
  }
}

}  // namespace
}  // namespace engine::test
