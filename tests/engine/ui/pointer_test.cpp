#include "engine/ui/pointer.h"

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/ui/pointer_events.h"
#include "ui_test_support.h"

namespace engine::test {
namespace {

// Writes what the pointer raised as "enter:<name>", "exit:<name>" and "click:<name>".
class EventLog : public Component {
 public:
  EventLog() = default;
  EventLog(const EventLog&) = default;
  std::vector<std::string>* out = nullptr;
  void note(const char* what) { out->push_back(std::string(what) + ":" + sceneObject().name()); }
};

// The head at the origin looking along +z, the pointer and a log of its events.
class PointerTest : public UiTest {
 protected:
  PointerTest() {
    head.setTag("MainCamera");
    head.addComponent<Camera>();
    world.service<RenderPipeline>().setScreenSize(200, 100);
  }

  // Binds the events of `o` to a log component on it, through weak references.
  PointerEvents& listen(SceneObject& o) {
    auto& events = o.addComponent<PointerEvents>();
    auto& recorder = o.addComponent<EventLog>();
    recorder.out = &log;
    events.onEnter.addListener([r = Ref<EventLog>(recorder)] {
      if (r) r->note("enter");
    });
    events.onExit.addListener([r = Ref<EventLog>(recorder)] {
      if (r) r->note("exit");
    });
    events.onClick.addListener([r = Ref<EventLog>(recorder)] {
      if (r) r->note("click");
    });
    return events;
  }

  SceneObject& box(const std::string& name, Vector3 position, Vector3 size = Vector3::one(),
                   bool events = true) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(position);
    o.addComponent<BoxCollider>().setSize(size);
    if (events) listen(o);
    return o;
  }

  void look(float yawDegrees) {
    head.transform().setRotation(Quaternion::euler(0, yawDegrees, 0));
    world.step(kFrame);
  }

  // Frames that only let what was set take effect.
  void frame() { world.step(kFrame); }

  SceneObject& head = world.createObject("Head");
  Pointer& pointer = world.service<Pointer>();
  Input& input = world.service<Input>();
  std::vector<std::string> log;
};

TEST_F(PointerTest, TheGazeCrossingTwoOverlappingObjectsEntersAndLeavesTheNearestFirst) {
  // A small box in front of a wide one: sweeping from left to right the gaze meets the wide
  // one, then the small one in front of it, then the wide one again.
  box("Near", {0, 0, 3});
  box("Far", {0, 0, 6}, {4, 1, 1});
  std::vector<std::string> seen;
  for (int yaw = -30; yaw <= 30; ++yaw) {
    look(static_cast<float>(yaw));
    if (yaw == 0) {
      EXPECT_EQ(pointer.target(PointerSource::Gaze)->sceneObject().name(), "Near");
      EXPECT_NEAR(pointer.hit(PointerSource::Gaze).distance, 2.5f, 1e-3f);
    }
  }
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Far", "exit:Far", "enter:Near", "exit:Near",
                                           "enter:Far", "exit:Far"}));
}

TEST_F(PointerTest, EventsGoToTheNearestAncestorThatTakesThem) {
  SceneObject& button = world.createObject("Button");
  listen(button);
  SceneObject& part = box("Part", {0, 0, 3}, Vector3::one(), false);
  part.transform().setParent(&button.transform());
  PointerEvents& off = part.addComponent<PointerEvents>();
  off.setEnabled(false);  // a disabled one is passed over
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Button"}));
  EXPECT_TRUE(button.getComponent<PointerEvents>()->isHovered());

  // Something in front that takes no events hides the button: the gaze leaves it.
  box("Screen", {0, 0, 2}, {2, 2, 0.1f}, false);
  frame();
  EXPECT_EQ(log.back(), "exit:Button");
  EXPECT_EQ(pointer.target(PointerSource::Gaze), nullptr);
  EXPECT_TRUE(pointer.hit(PointerSource::Gaze).hit);
  EXPECT_EQ(pointer.hit(PointerSource::Gaze).collider->sceneObject().name(), "Screen");
}

TEST_F(PointerTest, AGraphicOnAWorldCanvasInFrontOfAColliderWins) {
  box("Box", {0, 0, 4});
  Canvas& panel = worldCanvas("Panel", {200, 100}, {0, 0, 2});
  UiImage& button = image("Button", panel.transform());
  button.rectTransform()->setSizeDelta({20, 20});  // 0.2 m square
  listen(button.sceneObject());
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Button"}));
  EXPECT_EQ(pointer.hit(PointerSource::Gaze).graphic.get(), &button);
  EXPECT_NEAR(pointer.hit(PointerSource::Gaze).distance, 2.0f, 1e-4f);

  // Off the button, the gaze goes through the canvas to the box.
  button.getComponent<RectTransform>()->setAnchoredPosition({50, 0});
  frame();
  // A collider nearer than the canvas wins over it.
  button.getComponent<RectTransform>()->setAnchoredPosition({0, 0});
  box("Front", {0, 0, 1}, {1, 1, 0.2f});
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Button", "exit:Button", "enter:Box", "exit:Box",
                                           "enter:Front"}));
}

TEST_F(PointerTest, OnlyTheShownFaceOfACanvasTakesThePointerAndBlockingGroupsLetItThrough) {
  Canvas& panel = worldCanvas("Panel", {200, 100}, {0, 0, 2});
  UiImage& button = image("Button", panel.transform());
  listen(button.sceneObject());
  panel.transform().setRotation(Quaternion::euler(0, 180, 0));
  frame();
  EXPECT_TRUE(log.empty());
  panel.transform().setRotation(Quaternion::identity());
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Button"}));
  panel.sceneObject().addComponent<CanvasGroup>().setBlocksRaycasts(false);
  frame();
  EXPECT_EQ(log.back(), "exit:Button");
  // A layer the pointer's mask leaves out is not hit either.
  panel.sceneObject().getComponent<CanvasGroup>()->setBlocksRaycasts(true);
  panel.sceneObject().setLayer(Layers::kIgnoreRaycast);
  frame();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(PointerTest, TheMouseInWindowModePointsAtScreenCanvasesFirstThenThroughTheScene) {
  pointer.setGazeEnabled(false);
  box("Box", {0, 0, 4});
  SceneObject& hud = world.createObject("Hud");
  hud.addComponent<Canvas>();
  UiImage& corner = image("Corner", hud.transform());
  auto& rect = *corner.getComponent<RectTransform>();
  rect.setAnchorMin({0, 0});
  rect.setAnchorMax({0, 0});
  rect.setPivot({0, 0});
  rect.setSizeDelta({40, 20});
  listen(corner.sceneObject());

  input.feed().setMousePosition({10, 10});
  frame();
  EXPECT_TRUE(log.empty());  // the mouse points only in window mode

  pointer.setMouseEnabled(true);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Corner"}));
  input.feed().setMousePosition({100, 50});  // the middle of the 200 x 100 screen
  frame();
  input.feed().setMouseButton(0, true);
  frame();
  input.feed().setMouseButton(0, false);
  frame();
  EXPECT_EQ(log,
            (std::vector<std::string>{"enter:Corner", "exit:Corner", "enter:Box", "click:Box"}));

  // With the cursor locked the mouse points through the middle of the screen.
  input.feed().setMousePosition({10, 10});
  input.setCursorLockState(CursorLockMode::Locked);
  frame();
  EXPECT_EQ(log.back(), "click:Box");
  input.setCursorLockState(CursorLockMode::None);
  frame();
  EXPECT_EQ(log.back(), "enter:Corner");
}

TEST_F(PointerTest, TheGazeClicksWithItsConfiguredInput) {
  box("Box", {0, 0, 4});
  bool pressed = false;
  pointer.setGazeClick([&pressed] { return pressed; });
  frame();
  pressed = true;
  frame();
  pressed = false;
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Box", "click:Box"}));
}

TEST_F(PointerTest, TwoPointersOnOneTargetEnterItOnceAndLeaveItWithTheLast) {
  box("Box", {0, 0, 4});
  pointer.setMouseEnabled(true);
  input.feed().setMousePosition({100, 50});
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Box"}));
  input.feed().setMousePosition({2, 2});
  frame();
  EXPECT_EQ(log.size(), 1u);  // the gaze is still on it
  look(90);
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Box", "exit:Box"}));
}

TEST_F(PointerTest, ATargetThatStopsTakingEventsIsLeftAndADestroyedOneIsForgotten) {
  SceneObject& a = box("A", {0, 0, 4});
  frame();
  a.getComponent<PointerEvents>()->setEnabled(false);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:A", "exit:A"}));
  a.getComponent<PointerEvents>()->setEnabled(true);
  frame();
  world.destroy(a);
  frame();
  box("B", {0, 0, 4});
  frame();
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:A", "exit:A", "enter:A", "enter:B"}));
  pointer.setGazeEnabled(false);
  frame();
  EXPECT_EQ(log.back(), "exit:B");
}

// Reads, in its per-frame callback, whether its object is pointed at.
class HoverProbe : public Component {
 public:
  bool hoveredInUpdate = false;

 protected:
  void update() override { hoveredInUpdate = getComponent<PointerEvents>()->isHovered(); }
};

TEST_F(PointerTest, TheFramesCallbacksAlreadySeeThisFramesEvents) {
  SceneObject& o = box("Box", {0, 0, 4});
  auto& probe = o.addComponent<HoverProbe>();
  frame();
  EXPECT_TRUE(probe.hoveredInUpdate);
}

TEST_F(PointerTest, ACopiedTargetRaisesItsEventsOnTheCopy) {
  SceneObject& original = box("Button", {0, 0, 40});
  SceneObject& copy = world.instantiate(original);
  copy.transform().setPosition({0, 0, 4});
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter:Button(Clone)"}));
}

}  // namespace
}  // namespace engine::test
