/*
 * Runs a camera-driven update beside a long sequence that start() launches. They meet at two
 * flags: the sequence sets `fly->ready` to let the flight begin, and update() sets `inMeadow` on
 * arrival, which ends its own work and releases the sequence from its wait. After that the
 * sequence alone drives the white sphere and the ambient light here.
 */
#include "exercises/tunneling.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "exercises/fly.h"

using engine::Color;
using engine::Vector3;
using engine::mathf::clamp01;

namespace {
const Color kClear{1, 1, 1, 0};  // CA: white, fully transparent
const Color kWhite{1, 1, 1, 1};
const Color kBlackOpaque{0, 0, 0, 1};

// Does not clamp `t`, and a ramp may end above 1, so the callers clamp it themselves.
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
}  // namespace

void tunneling::start() { startSequence(MainThread()); }

void tunneling::setAmbient(float intensity) {
  world().service<engine::RenderSettings>().setAmbientIntensity(intensity);
}

void tunneling::update() {
  // Stops the z-driven writes after arrival; otherwise they would overwrite the sequence's fades
  // of the same sphere and ambient light each frame.
  if (inMeadow) return;
  const engine::Camera* camera = engine::Camera::main(world());
  const float z = camera->transform().position().z;

  if (!inTunnelAudio && z > 20) {
    inTunnelAudio = true;
    AS->setClip(tunnel);
    AS->play();
  }

  // Runs from 0 at z = 1510 to 1 at the arrival. The fourth power holds the whitening back:
  // halfway, at z = 2010, the alpha is only 0.0625.
  const float a = (z - 1510) / 1000;
  if (a > 0) LightSphere->sceneObject().setActive(true);
  LightSphere->material()->setColor("_BaseColor", {1, 1, 1, clamp01(a * a * a * a)});
  setAmbient(10 * a);

  // The veil is opaque at z = -100 and gone at z = 0; at z = -50, b is 0.5 and the alpha still
  // about 0.97.
  const float b = z / 100 + 1;
  PreTunnel->setColor("_BaseColor", {1, 1, 1, 1 - clamp01(b * b * b * b * b)});

  if (z > kArrivalZ) {
    Rig->setVelocity(Vector3::zero());
    Rig->setAngularVelocity(Vector3::zero());
    fly->brake = 10;
    fly->MaxSpeed = 0;  // a speed cap of zero holds the rig still
    inMeadow = true;
    stars->setActive(false);
  }
}

// `t_` is a shared member, so ramps must run one after another, never side by side. `apply` is
// taken by value so that the sequence holds its own copy across frames. It first sees a `t`
// already above 0, and the last may pass 1: frames of 0.3 s over 1 s give 0.3, 0.6, 0.9 and 1.2.
engine::Sequence tunneling::ramp(float duration, std::function<void(float)> apply) {
  t_ = 0;
  while (t_ < 1) {
    // A ramp of no length would otherwise apply t = infinity (an endless scale) once.
    t_ = duration > 0 ? t_ + world().time().deltaTime() / duration : 1;
    apply(t_);
    co_await engine::nextFrame();
  }
}

engine::Sequence tunneling::MainThread() {
  step_ = 1;
  Meadow->setActive(false);
  AurithM->setColor("_BaseColor", {0, 0, 0, 0});
  Tunnely->transform().setLocalScale(Vector3::zero());
  Light->setEnabled(false);
  SKYBOX->setFloat("_Exposure", 0);
  Tunnel->setColor("_EmissionColor", kBlackOpaque);
  Tunnel->setColor("_BaseColor", kBlackOpaque);
  setAmbient(0);
  co_await engine::waitSeconds(timeBeforeStart);
  co_await engine::nextFrame();

  step_ = 2;
  // Scaled to nothing before it is enabled, so it does not show at its old size before step 4
  // grows it.
  Light->transform().setLocalScale(Vector3::zero());
  Light->setEnabled(true);
  Light->sceneObject().setActive(true);

  step_ = 3;
  co_await ramp(1, [this](float t) {
    Tunnely->transform().setLocalScale(Vector3::one() * clamp01(0.1f + 0.9f * t));
  });

  step_ = 4;
  co_await ramp(1,
                [this](float t) { Light->transform().setLocalScale(Vector3::one() * (25 * t)); });

  step_ = 5;
  co_await ramp(timeWarpLoading,
                [this](float t) { BlackLens->setLocalScale(Vector3::one() * (1 + 15 * t)); });

  step_ = 6;
  fly->ready = true;
  Meadow->setActive(false);

  step_ = 7;
  while (!inMeadow) co_await engine::nextFrame();

  step_ = 8;
  Meadow->setActive(false);
  Tunnely->setActive(false);
  LightSphere->sceneObject().setActive(true);
  LightSphere->material()->setColor("_BaseColor", kWhite);
  AS->setClip(meadow);
  AS->play();
  co_await engine::waitSeconds(timeWaitWhite);

  step_ = 9;
  if (engine::Camera* camera = engine::Camera::main(world())) {
    if (auto* settings = camera->getComponent<engine::CameraPipelineSettings>()) {
      settings->setRenderPostProcessing(true);
    }
  }
  Meadow->setActive(true);
  SUN->setActive(false);
  Light->sceneObject().setActive(false);
  // The white sphere clears while the exposure falls from about 6 to 1 and the ambient light from
  // about 7 to 2.
  co_await ramp(5, [this](float t) {
    LightSphere->material()->setColor("_BaseColor", mix(kWhite, kClear, clamp01(t)));
    SKYBOX->setFloat("_Exposure", 1 + 5 * (1 - t));
    setAmbient(2 + 5 * (1 - t));
  });

  step_ = 10;
  // Lifts the zero speed cap set on arrival, so the user can move again, at up to half the default
  // cap.
  fly->brake = 10;
  fly->MaxSpeed = 2;
  // Without this the pull would keep drawing the rig back to the axis in the meadow.
  if (auto* pull = fly->getComponent<ToCenter>()) pull->setEnabled(false);
  lightAround->setActive(true);
  co_await engine::waitSeconds(TimeWaitAurith);

  step_ = 11;
  Aurith->setActive(true);
  co_await ramp(15, [this](float t) {
    // Ends at an alpha of about 0.92, so the figure stays slightly see-through.
    AurithM->setColor("_BaseColor", mix(kClear, kWhite, clamp01(0.92f * t)));
  });

  step_ = 12;
  co_await ramp(3, [this](float t) {
    for (const auto& spark : Sparks) spark->setLocalScale(Vector3::one() * (2 * t));
  });
  co_await engine::waitSeconds(TimeWaitEndind);

  step_ = 13;
  AurithAudio->play();
  co_await ramp(25, [this](float t) {
    PS->setStartSpeed(25 * t);
    PS->setStartSize(100 * t);
  });

  step_ = 14;
  // The closing fade brings the white sphere back while exposure and ambient light both climb from
  // 1 to about 6.
  co_await ramp(10, [this](float t) {
    SKYBOX->setFloat("_Exposure", 1 + 5 * t);
    setAmbient(1 + 5 * t);
    LightSphere->material()->setColor("_BaseColor", {1, 1, 1, std::min(t, 1.0f)});
  });
  step_ = 15;
}

void ToCenter::update() {
  const Vector3 p = transform().position();
  // The z part stays zero so the pull leaves the speed along the tunnel alone. At x = 3, y = -1
  // with `multi` 2 the force is (-6, 2, 0).
  getComponent<engine::Rigidbody>()->addForce({-p.x * multi, -p.y * multi, 0});
}
