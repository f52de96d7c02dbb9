// The gaze switch of the hand pump: its two calls, and a gaze pointer resting on the object that
// carries it and leaving it again.
#include "portal_experience/gaze_to_pump.h"

#include <gtest/gtest.h>

#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/pointer_events.h"
#include "portal_experience/shield.h"
#include "tests/portal_experience/fixtures.h"
#include "tests/support/log_capture.h"

namespace portal_experience_test {
namespace {

using engine::Quaternion;

// The second enter shows that the call sets the mode and does not toggle it. No frame is stepped
// here, so the shield needs neither hands nor a head.
TEST(GazeToPump, EnterAndExitSwitchThePumpsAutomaticMode) {
  test_support::QuietWorld world;
  Shield& shield = world.createObject("Shield").addComponent<Shield>();
  GazeToPump& gaze = world.createObject("Target").addComponent<GazeToPump>();
  gaze.Shield = shield;
  gaze.OnPointerEnter();
  EXPECT_TRUE(shield.autoPumpIt);
  gaze.OnPointerEnter();
  EXPECT_TRUE(shield.autoPumpIt);
  gaze.OnPointerExit();
  EXPECT_FALSE(shield.autoPumpIt);
}

TEST(GazeToPump, TheGazeSwitchesItWhileItRestsOnTheTarget) {
  test_support::QuietWorld world;
  engine::SceneObject& head = world.createObject("Head");
  // The gaze starts from the camera, and the tag marks this object as the main one.
  head.setTag("MainCamera");
  head.addComponent<engine::Camera>();
  // Head and target are at the same height with the target two metres ahead, so the unturned head
  // looks straight at the sphere's centre.
  head.transform().setPosition({0, 1.7f, 0});
  engine::SceneObject& target = world.createObject("Target");
  target.transform().setPosition({0, 1.7f, 2});
  target.addComponent<engine::SphereCollider>();
  // The shield's hands and head, so its own frame runs.
  Shield& shield = world.createObject("Shield").addComponent<Shield>();
  // These links must be set before the first step, because the shield's own update runs in the
  // same frames as the gaze.
  shield.Camera = head.transform();
  shield.left = world.createObject("Left").transform();
  shield.right = world.createObject("Right").transform();
  GazeToPump& gaze = target.addComponent<GazeToPump>();
  gaze.Shield = shield;
  auto& events = target.addComponent<engine::PointerEvents>();
  // The listener holds a Ref and looks the component up on each call, so an event that arrives
  // after the component is gone does nothing. The pointer events know nothing of the pump; these
  // two listeners are the only link between them.
  auto enter = events.onEnter.addListener([g = engine::Ref<GazeToPump>(gaze)] {
    if (GazeToPump* p = g.get()) p->OnPointerEnter();
  });
  auto exit = events.onExit.addListener([g = engine::Ref<GazeToPump>(gaze)] {
    if (GazeToPump* p = g.get()) p->OnPointerExit();
  });
  (void)enter;
  (void)exit;

  // A single frame is enough for the pointer to find the target, raise the event and switch the
  // pump.
  world.step(kFrame);
  EXPECT_TRUE(shield.autoPumpIt);
  // Turned by 60 degrees, the line of sight passes the sphere's centre at 2 * sin(60), about 1.73
  // metres, and so leaves the target.
  head.transform().setRotation(Quaternion::euler(0, 60, 0));
  world.step(kFrame);
  EXPECT_FALSE(shield.autoPumpIt);
  // Looking back must switch it on again, so leaving the target does not use up the listeners or
  // the component.
  head.transform().setRotation(Quaternion::identity());
  world.step(kFrame);
  EXPECT_TRUE(shield.autoPumpIt);
}

}  // namespace
}  // namespace portal_experience_test
