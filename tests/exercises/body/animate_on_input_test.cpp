// Input actions drive animator floats: each frame, in list order, every action's value becomes
// its parameter's; the actions read their controls while the component is enabled.
#include "exercises/body/animate_on_input.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "tests/support/log_capture.h"

namespace {

using engine::InputAction;
using engine::Key;
using Type = engine::AnimatorControllerParameterType;

constexpr float kFrame = 1.0f / 72.0f;

// Builds an action with a single binding. A path that fails to bind is reported as a test failure,
// but the action is still returned.
InputAction bound(const char* name, engine::InputActionType type, const char* path) {
  InputAction action(name, type);
  EXPECT_TRUE(action.addBinding(path));
  return action;
}

class AnimateOnInputTest : public ::testing::Test {
 protected:
  // Entries find their parameter by the first string of each pair, so both names are added to the
  // animator here. The action's own name plays no part in the match, as the "Grip Too" entry
  // shows.
  void SetUp() override {
    animator.addParameter("Grip", Type::Float);
    animator.addParameter("Turn", Type::Float);
    hands.animator = animator;
    hands.animationInputs = {
        {"Grip", bound("Grip", engine::InputActionType::Button, "<Keyboard>/space")},
        {"Turn", bound("Turn", engine::InputActionType::Value1D,
                       "1DAxis(negative=<Keyboard>/q,positive=<Keyboard>/e)")},
    };
  }

  // The key keeps this state until it is set again, and tests step the world before looking for
  // its effect.
  void key(Key k, bool down) { world.service<engine::Input>().feed().setKey(k, down); }

  test_support::QuietWorld world;
  // Animator and component sit on the same object, so instantiating it copies both together.
  engine::SceneObject& object = world.createObject("Avatar");
  engine::Animator& animator = object.addComponent<engine::Animator>();
  AnimateOnInput& hands = object.addComponent<AnimateOnInput>();
};

TEST_F(AnimateOnInputTest, EachActionsValueBecomesItsParameter) {
  key(Key::Space, true);
  key(Key::Q, true);
  world.step(kFrame);
  EXPECT_EQ(animator.getFloat("Grip"), 1.0f);
  // Q is the negative side of the axis and E the positive one, so the value runs from -1 to 1.
  EXPECT_EQ(animator.getFloat("Turn"), -1.0f);
  key(Key::Space, false);
  key(Key::Q, false);
  key(Key::E, true);
  world.step(kFrame);
  EXPECT_EQ(animator.getFloat("Grip"), 0.0f);
  EXPECT_EQ(animator.getFloat("Turn"), 1.0f);
}

// Two entries may name the same parameter. Space writes 1 first, then the unpressed G writes 0
// over it in the same frame.
TEST_F(AnimateOnInputTest, EntriesApplyInListOrder) {
  hands.animationInputs.push_back(
      {"Grip", bound("Grip Too", engine::InputActionType::Button, "<Keyboard>/g")});
  key(Key::Space, true);
  world.step(kFrame);
  EXPECT_EQ(animator.getFloat("Grip"), 0.0f);  // the later entry, unpressed, wins
}

TEST_F(AnimateOnInputTest, ADisabledComponentNeitherReadsNorWrites) {
  // One frame runs with the component enabled, so the test covers switching off a component that
  // has already been running.
  world.step(kFrame);
  hands.setEnabled(false);
  EXPECT_FALSE(hands.animationInputs[0].action.enabled());
  // Space stays down from here on. Enabling the component again needs no fresh press: the next
  // frame reads the held key as 1.
  key(Key::Space, true);
  world.step(kFrame);
  EXPECT_EQ(animator.getFloat("Grip"), 0.0f);
  hands.setEnabled(true);
  world.step(kFrame);
  EXPECT_EQ(animator.getFloat("Grip"), 1.0f);
}

TEST_F(AnimateOnInputTest, ACopyDrivesItsOwnAnimator) {
  world.step(kFrame);
  engine::SceneObject& copy = world.instantiate(object);
  engine::Animator& copied = *copy.getComponent<engine::Animator>();
  key(Key::E, true);
  world.step(kFrame);
  // Both components read the same keyboard, so both animators reach 1. If the copy still pointed
  // at the original's animator, this value would stay 0.
  EXPECT_EQ(copied.getFloat("Turn"), 1.0f);
  EXPECT_EQ(animator.getFloat("Turn"), 1.0f);
}

}  // namespace
