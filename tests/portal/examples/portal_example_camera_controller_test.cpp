// The fly-and-look camera: five moves along the look target's axes from the two move actions,
// mouse look only while the cursor is locked and hidden, and the action that locks it.
#include "portal/examples/portal_example_camera_controller.h"

#include <gtest/gtest.h>

#include "examples_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

class CameraController : public ExampleScene {
 protected:
  CameraController() {
    SceneObject& rig = world.createObject("Rig");
    SceneObject& eye = world.createObject("Eye", &rig.transform());
    eye.transform().setLocalRotation(Quaternion::euler(0, 90, 0));  // looking along +x
    controller = &eye.addComponent<PortalExampleCameraController>();
    controller->lookTarget = eye.transform();
    controller->moveTarget = rig.transform();
    controller->Speed = 2;
    // moveAction reads a device's position as (right, up, forward); the stick is the left hand's.
    controller->moveAction.addBinding("<XRController>{RightHand}/devicePosition");
    controller->xrControllerAction.addBinding("<XRController>{LeftHand}/primary2DAxis");
    controller->rotateAction.addBinding("<Mouse>/delta");
    controller->toggleMouseLookAction.addBinding("<Keyboard>/l");
    controller->setEnabled(false);
    controller->setEnabled(true);  // enables the actions with their bindings
  }

  engine::InputDevice left = connectHand(true);
  engine::InputDevice right = connectHand(false);
  PortalExampleCameraController* controller = nullptr;
};

TEST_F(CameraController, TheMoveActionsMoveTheTargetAlongTheLookTargetsAxes) {
  engine::Transform& rig = *controller->moveTarget;
  devices.setFeature(left, engine::CommonUsages::primary2DAxis, engine::Vector2{0.5f, 1});
  frame(0.1f);
  // Forward is +x, right is −z: 2 × 0.1 × (1 forward, 0.5 right).
  EXPECT_TRUE(near(rig.position(), {0.2f, 0, -0.1f}));
  devices.setFeature(left, engine::CommonUsages::primary2DAxis, engine::Vector2{});
  devices.setFeature(right, engine::CommonUsages::devicePosition, Vector3{0, 1, 0.5f});
  frame(0.1f);
  EXPECT_TRUE(near(rig.position(), {0.3f, 0.2f, -0.1f}));
}

TEST_F(CameraController, TheMouseTurnsOnlyALockedHiddenCursorsCamera) {
  engine::Transform& eye = controller->transform();
  feed.addMouseDelta({10, 0});
  frame(0.1f);
  EXPECT_TRUE(test_support::sameRotation(eye.localRotation(), Quaternion::euler(0, 90, 0)));

  feed.setKey(engine::Key::L, true);
  frame(0.1f);
  auto& input = world.service<engine::Input>();
  EXPECT_EQ(input.cursorLockState(), engine::CursorLockMode::Locked);
  EXPECT_FALSE(input.cursorVisible());
  feed.setKey(engine::Key::L, false);

  eye.setLocalEulerAngles({0, 90, 10});
  feed.addMouseDelta({10, 5});
  frame(0.1f);
  // Yaw + 10 × 0.1 × 4, pitch − 0.1 × 5 × 4, the roll 4 % of the way back to level.
  const Vector3 e = eye.localEulerAngles();
  EXPECT_NEAR(e.y, 94, 1e-3f);
  EXPECT_NEAR(e.x, 358, 1e-3f);
  EXPECT_NEAR(e.z, 9.6f, 1e-3f);
  EXPECT_NEAR(controller->_rotation.x, -2, 1e-3f);
  EXPECT_NEAR(controller->_rotation.y, 94, 1e-3f);
}

TEST_F(CameraController, DisabledItsActionsReadNothing) {
  controller->setEnabled(false);
  EXPECT_FALSE(controller->moveAction.enabled());
  EXPECT_FALSE(controller->toggleMouseLookAction.enabled());
}

}  // namespace
}  // namespace Quendal::Luminarch::test
