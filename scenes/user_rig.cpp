/*
 * Builds the rig from the top down, because a child needs its parent's transform when it is
 * created: the rig, the tracking space, then the head and both hands side by side.
 */
#include "scenes/user_rig.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "portal_experience/disable_logs.h"
#include "xr/hand.h"
#include "xr/head_pose_driver.h"

namespace scenes {

UserRig makeUserRig(engine::World& world, float nearClip) {
  engine::SceneObject& rig = world.createObject("CameraRig");
  engine::SceneObject& space = world.createObject("TrackingSpace", &rig.transform());
  engine::SceneObject& head = world.createObject("CenterEyeAnchor", &space.transform());
  head.setTag("MainCamera");
  auto& camera = head.addComponent<engine::Camera>();
  camera.setNearClipPlane(nearClip);
  camera.setClearFlags(engine::CameraClearFlags::Skybox);
  head.addComponent<xr::HeadPoseDriver>();
  // The hands are children of the tracking space, not of the head, so turning the head does not
  // carry them along.
  auto hand = [&](const char* name, xr::HandType type) -> xr::Hand& {
    auto& h = world.createObject(name, &space.transform()).addComponent<xr::Hand>();
    h.handType = type;
    return h;
  };
  xr::Hand& left = hand("LeftHandAnchor", xr::HandType::Left);
  xr::Hand& right = hand("RightHandAnchor", xr::HandType::Right);
  // The struct holds references, so it must not outlive these objects.
  return {rig, space.transform(), head, camera, left, right};
}

void addStartUp(engine::World& world) { world.createObject("StartUp").addComponent<DisableLogs>(); }

}  // namespace scenes
