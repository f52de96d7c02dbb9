// The user's rig the exercise scenes share: a rig object with the tracking space, the head
// camera (tagged "MainCamera", stereo while the headset runs, driven by the head pose) and both
// tracked hands; and the start-up object that brings the headset up.
#pragma once

namespace engine {
class Camera;
class SceneObject;
class Transform;
class World;
}  // namespace engine
namespace xr {
class Hand;
}

namespace scenes {

struct UserRig {
  engine::SceneObject& rig;
  engine::Transform& trackingSpace;
  engine::SceneObject& head;
  engine::Camera& camera;
  xr::Hand& left;
  xr::Hand& right;
};

// The camera clears to the sky; `nearClip` in metres (palms come close to the eyes).
UserRig makeUserRig(engine::World& world, float nearClip = 0.05f);
// Silences the engine log and starts the headset (the application's start-up component).
void addStartUp(engine::World& world);

}  // namespace scenes
