// What the example-script tests share: a quiet world with its keyboard, mouse and headset
// devices, a wall, and hand devices that report their controls from the start.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_devices.h"
#include "engine/physics/box_collider.h"
#include "tests/portal/transport_test_support.h"

namespace Quendal::Luminarch::test {

using C = engine::InputDeviceCharacteristics;

class ExampleScene : public ::testing::Test {
 protected:
  // A hand's controls as the simulated hands report them.
  engine::InputDevice connectHand(bool left) {
    engine::DeviceFeatures controls;
    controls.set(engine::CommonUsages::trigger, 0.0f);
    controls.set(engine::CommonUsages::primaryButton, false);
    controls.set(engine::CommonUsages::secondaryButton, false);
    controls.set(engine::CommonUsages::primary2DAxis, engine::Vector2{});
    return devices.connect(
        {left ? "left" : "right",
         C::HeldInHand | C::Controller | C::TrackedDevice | (left ? C::Left : C::Right),
         {left ? engine::XRNode::LeftHand : engine::XRNode::RightHand},
         controls});
  }
  // A box wall `size` big centred at `at`.
  engine::BoxCollider& wall(const std::string& name, const Vector3& at, const Vector3& size) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    auto& box = o.addComponent<engine::BoxCollider>();
    box.setSize(size);
    return box;
  }
  void frame(float dt = kFrame) { world.step(dt); }

  QuietWorld world;
  engine::LogCapture log{world.logger()};
  engine::InputFeed& feed = world.service<engine::Input>().feed();
  engine::InputDevices& devices = world.service<engine::InputDevices>();
};

}  // namespace Quendal::Luminarch::test
