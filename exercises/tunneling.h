// The tunnel of light: the rig flies along the world z axis through a tunnel until the main
// camera passes z = 2510, arrives in a meadow, and a luminous figure fades in. Each frame until
// the arrival the camera's z drives the tunnel sound, the white-out sphere, the ambient light
// and the veil over the tunnel mouth; the sequence `MainThread` builds the tunnel up, starts the
// flight, waits for the arrival and plays the meadow's fades. `ToCenter`, on the rig, pulls it
// back toward the tunnel's axis until the sequence switches it off.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "engine/math/color.h"

namespace engine {
class AudioClip;
class AudioSource;
class Light;
class Material;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace engine
class fly;

class tunneling : public engine::Component {
 public:
  // Past this camera z the rig has arrived in the meadow.
  static constexpr float kArrivalZ = 2510;

  engine::Ref<::fly> fly;
  engine::Ref<engine::Rigidbody> Rig;
  engine::Ref<engine::AudioSource> AS;
  engine::Ref<engine::AudioClip> tunnel;
  engine::Ref<engine::AudioClip> meadow;
  engine::Ref<engine::AudioSource> AurithAudio;
  engine::Ref<engine::Material> SKYBOX;
  engine::Ref<engine::Material> Tunnel;
  engine::Ref<engine::Material> AurithM;
  engine::Ref<engine::Material> PreTunnel;
  engine::Ref<engine::MeshRenderer> LightSphere;
  engine::Ref<engine::Light> Light;
  engine::Ref<engine::Transform> BlackLens;
  engine::Ref<engine::SceneObject> Tunnely;
  engine::Ref<engine::SceneObject> Meadow;
  engine::Ref<engine::SceneObject> Aurith;
  engine::Ref<engine::SceneObject> stars;
  engine::Ref<engine::SceneObject> SUN;
  engine::Ref<engine::SceneObject> lightAround;
  std::vector<engine::Ref<engine::Transform>> Sparks;
  engine::Ref<engine::ParticleSystem> PS;
  float timeBeforeStart = 0;
  float timeWarpLoading = 0;
  float timeWaitWhite = 0;
  float TimeWaitAurith = 0;
  float TimeWaitEndind = 0;
  bool inTunnelAudio = false;
  bool inMeadow = false;

  engine::Sequence MainThread();

  // The numbered step the sequence is at (1 to 14; 15 once it has ended), for those who watch.
  int sequenceStep() const { return step_; }

 protected:
  void start() override;
  void update() override;

 private:
  // t from 0, growing by frame time / duration each frame while below 1, `apply` after each
  // growth; returns on the frame after t reached 1. A duration of zero or less sets t to 1.
  engine::Sequence ramp(float duration, std::function<void(float)> apply);
  void setAmbient(float intensity);

  float t_ = 0;  // the ramp variable
  int step_ = 0;
};

// Pulls the rig toward the world z axis with a force growing linearly with its distance from it.
class ToCenter : public engine::Component {
 public:
  float multi = 0;

 protected:
  void update() override;
};
