/*
 * Drives input actions from simulated keys, mouse and two hand controllers and checks what they
 * read. A binding path ties an action to a control, enabling connects it to the world, and values
 * written to the feed or the devices are read back after a world step. So the order is write,
 * step, read. Held state is checked apart from the pressed and released edges, which last a single
 * frame.
 */
#include "engine/input/input_action.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_devices.h"

namespace engine::test {
namespace {

using C = InputDeviceCharacteristics;

class InputActionTest : public ::testing::Test {
 protected:
  // Has to be declared first: the members below are initialised from it, in declaration order.
  World world;
  InputFeed& feed = world.service<Input>().feed();
  InputDevices& devices = world.service<InputDevices>();
  InputDevice leftHand = devices.connect(
      {"left", C::HeldInHand | C::Controller | C::TrackedDevice | C::Left, {XRNode::LeftHand}});
  InputDevice rightHand = devices.connect(
      {"right", C::HeldInHand | C::Controller | C::TrackedDevice | C::Right, {XRNode::RightHand}});
  void frame() { world.step(1.0f / 72); }
};

TEST_F(InputActionTest, KeyBoundButtonPressesOnceAndReadsNothingWhileDisabled) {
  InputAction jump("Jump");
  ASSERT_TRUE(jump.addBinding("<Keyboard>/space"));
  feed.setKey(Key::Space, true);
  frame();
  EXPECT_FALSE(jump.enabled());
  EXPECT_FALSE(jump.isPressed());
  EXPECT_FLOAT_EQ(jump.readValueFloat(), 0.0f);

  jump.enable(world);
  // The key was already down when the action was enabled; releasing it for a frame makes the next
  // press a fresh change from up to down.
  feed.setKey(Key::Space, false);
  frame();
  feed.setKey(Key::Space, true);
  frame();
  EXPECT_TRUE(jump.isPressed());
  EXPECT_TRUE(jump.wasPressedThisFrame());
  EXPECT_FLOAT_EQ(jump.readValueFloat(), 1.0f);
  frame();
  EXPECT_TRUE(jump.isPressed());
  EXPECT_FALSE(jump.wasPressedThisFrame());

  jump.disable();
  EXPECT_FALSE(jump.isPressed());
  EXPECT_FALSE(jump.wasPressedThisFrame());
  jump.enable();  // same world as before
  // The key is still held from before the action was disabled, so letting go now is seen as a
  // release.
  feed.setKey(Key::Space, false);
  frame();
  EXPECT_TRUE(jump.wasReleasedThisFrame());
}

TEST_F(InputActionTest, TapWithinOneFrameCountsAsPress) {
  InputAction fire("Fire");
  fire.addBinding("<Mouse>/leftButton");
  fire.enable(world);
  // Down and up both arrive before the step: the button ends up released, yet the press is still
  // reported.
  feed.setMouseButton(0, true);
  feed.setMouseButton(0, false);
  frame();
  EXPECT_FALSE(fire.isPressed());
  EXPECT_TRUE(fire.wasPressedThisFrame());
}

TEST_F(InputActionTest, HeadsetTriggerActuatesAtThePressPoint) {
  InputAction fire("Fire");
  fire.addBinding("<Keyboard>/f");
  fire.addBinding("<XRController>{LeftHand}/trigger");
  fire.enable(world);
  // The analogue value is read unchanged, but 0.3 lies under the press point and 0.8 over it.
  devices.setFeature(leftHand, CommonUsages::trigger, 0.3f);
  frame();
  EXPECT_FLOAT_EQ(fire.readValueFloat(), 0.3f);
  EXPECT_FALSE(fire.isPressed());
  devices.setFeature(leftHand, CommonUsages::trigger, 0.8f);
  frame();
  EXPECT_TRUE(fire.isPressed());
  EXPECT_TRUE(fire.wasPressedThisFrame());
  frame();
  EXPECT_FALSE(fire.wasPressedThisFrame());
  // The right hand's trigger is not bound.
  devices.setFeature(leftHand, CommonUsages::trigger, 0.0f);
  // With the left trigger back at 0, a full pull on the right must not keep the action pressed.
  devices.setFeature(rightHand, CommonUsages::trigger, 1.0f);
  frame();
  EXPECT_FALSE(fire.isPressed());
  EXPECT_TRUE(fire.wasReleasedThisFrame());
}

TEST_F(InputActionTest, DeviceButtonsVectorsAndEitherHand) {
  InputAction primary("Primary");
  primary.addBinding("<XRController>{RightHand}/primaryButton");
  InputAction stick("Move", InputActionType::Value2D);
  stick.addBinding("<XRController>/primary2DAxis");
  InputAction where("Where", InputActionType::Value3D);
  where.addBinding("<XRController>{LeftHand}/devicePosition");
  for (auto* a : {&primary, &stick, &where}) a->enable(world);

  devices.setFeature(rightHand, CommonUsages::primaryButton, true);
  devices.setFeature(rightHand, CommonUsages::primary2DAxis, Vector2{0.2f, -0.9f});
  // The lengths are about 0.92 on the right and 0.14 on the left. The result is the right vector
  // whole, not the sum (0.3, −0.8).
  devices.setFeature(leftHand, CommonUsages::primary2DAxis, Vector2{0.1f, 0.1f});
  devices.setFeature(leftHand, CommonUsages::devicePosition, Vector3{0.2f, 1.1f, 0.3f});
  frame();
  EXPECT_TRUE(primary.wasPressedThisFrame());
  EXPECT_EQ(stick.readValueVector2(), (Vector2{0.2f, -0.9f}));  // the stronger hand wins
  EXPECT_EQ(where.readValueVector3(), (Vector3{0.2f, 1.1f, 0.3f}));
}

TEST_F(InputActionTest, WasdCompositeReadsUnitDiagonals) {
  InputAction move("Move", InputActionType::Value2D);
  ASSERT_TRUE(move.addBinding(
      "2DVector(up=<Keyboard>/w,down=<Keyboard>/s,left=<Keyboard>/a,right=<Keyboard>/d)"));
  move.enable(world);
  const struct {
    std::vector<Key> held;
    Vector2 expected;
  } cases[] = {
      {{}, {0, 0}},
      {{Key::W}, {0, 1}},
      {{Key::A}, {-1, 0}},
      {{Key::W, Key::S}, {0, 0}},
      {{Key::W, Key::D}, {0.70710678f, 0.70710678f}},
  };
  for (const auto& c : cases) {
    // Key state lasts from case to case. Without this reset W would still be down in the A case,
    // giving a diagonal instead of (−1, 0).
    for (Key k : {Key::W, Key::A, Key::S, Key::D}) feed.setKey(k, false);
    for (Key k : c.held) feed.setKey(k, true);
    frame();
    // W and D give (1, 1), scaled to length 1 as 1/√2 ≈ 0.7071 per axis, hence the tolerant
    // comparison.
    EXPECT_TRUE(approximatelyEqual(move.readValueVector2(), c.expected))
        << c.held.size() << " keys, got " << move.readValueVector2().x << ", "
        << move.readValueVector2().y;
  }
}

TEST_F(InputActionTest, MouseDeltaAndOneDimensionalComposite) {
  InputAction look("Look", InputActionType::Value2D);
  look.addBinding("<Mouse>/delta");
  InputAction turn("Turn", InputActionType::Value1D);
  // The blank after the comma is accepted. Only the negative key is pressed below, so the axis
  // reads −1.
  turn.addBinding("1DAxis(negative=<Keyboard>/q, positive=<Keyboard>/e)");
  look.enable(world);
  turn.enable(world);
  feed.addMouseDelta({3, 4});
  feed.setKey(Key::Q, true);
  frame();
  EXPECT_EQ(look.readValueVector2(), (Vector2{3, 4}));
  EXPECT_FLOAT_EQ(turn.readValueFloat(), -1.0f);
}

TEST_F(InputActionTest, CopiesReadTheSameControls) {
  InputAction jump("Jump");
  jump.addBinding("<Keyboard>/space");
  jump.enable(world);
  // Copied after enabling and never enabled itself, yet it reads the key pressed later.
  const InputAction copy = jump;
  feed.setKey(Key::Space, true);
  frame();
  EXPECT_TRUE(copy.isPressed());
  EXPECT_EQ(copy.name(), "Jump");
}

// Letter case does not matter in the accepted keyboard paths, and a composite may leave parts out,
// but one with no parts, an unknown part or a missing closing bracket is refused.
TEST(InputActionPaths, UnderstoodAndRejectedBindings) {
  const struct {
    const char* path;
    bool valid;
  } cases[] = {
      {"<Keyboard>/space", true},
      {"<keyboard>/W", true},
      {"<Keyboard>/leftArrow", true},
      {"<Keyboard>/1", true},
      {"<Mouse>/rightButton", true},
      {"<Mouse>/position", true},
      {"<XRController>{LeftHand}/trigger", true},
      {"<XRController>{RightHand}/gripPressed", true},
      {"<XRController>/primary2DAxis", true},
      {"<XRHMD>/centerEyePosition", true},
      {"2DVector(up=<Keyboard>/w,down=<Keyboard>/s)", true},
      {"<Keyboard>/nokey", false},
      {"<Gamepad>/buttonSouth", false},
      {"<XRController>{Foot}/trigger", false},
      {"<XRController>{LeftHand}/laser", false},
      {"<Keyboard>{LeftHand}/w", false},
      {"<Keyboard>", false},
      {"Keyboard/w", false},
      {"<Mouse>/wheelie", false},
      {"2DVector(up=<Keyboard>/w,sideways=<Keyboard>/a)", false},
      {"2DVector(up=<Keyboard>/w", false},
      {"2DVector()", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // A fresh action for each path, so index 0 can only refer to the path under test.
    InputAction action("a");
    EXPECT_EQ(action.addBinding(c.path), c.valid) << c.path;
    EXPECT_EQ(action.bindingValid(0), c.valid) << c.path;
  }
}

}  // namespace
}  // namespace engine::test
