// The tunnel of light: the per-frame fades driven by the camera's z, the arrival past
// z = 2510, the timed sequence around it, and the pull toward the tunnel's axis.
#include "exercises/tunneling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "exercises/exercise_shaders.h"
#include "exercises/fly.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/math_matchers.h"

namespace exercises_test {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;
using test_support::kFrame;
using test_support::near;

// One frame in seconds, as a double to match timeAsDouble. The time tolerances below are multiples
// of it because the sequence can only move on at a frame.
constexpr double kOneFrame = 1.0 / 72.0;

// A whole tunnel set: the rig carries the body, the flight and the pull, and the camera hangs
// under it. The world comes first because the other members live in it, and the constructor body
// then wires them into the tunneling component. The sequence starts with the first world.step, so
// a test can still change durations, the sparks or the rig's position before that.
struct TunnelScene {
  TunnelScene() {
    exercises::registerShaders(world);
    rig.addComponent<engine::SphereCollider>();
    body.setUseGravity(false);
    camera.setTag("MainCamera");
    camera.addComponent<engine::Camera>();
    camera.addComponent<engine::CameraPipelineSettings>();
    pull.multi = 2;
    flight.head = camera.transform();
    flight.left = world.createObject("LeftHand", &rig.transform()).transform();
    flight.right = world.createObject("RightHand", &rig.transform()).transform();

    tunnel.fly = flight;
    tunnel.Rig = body;
    tunnel.AS = world.createObject("Sound").addComponent<engine::AudioSource>();
    tunnel.tunnel = engine::AudioClip::create(world, "tunnel", 22050, 1, 22050);
    tunnel.meadow = engine::AudioClip::create(world, "meadow", 22050, 1, 22050);
    tunnel.AurithAudio = world.createObject("Voice").addComponent<engine::AudioSource>();
    tunnel.AurithAudio->setClip(engine::AudioClip::create(world, "voice", 22050, 1, 22050));
    tunnel.SKYBOX = material("Mindful/Skybox");
    tunnel.Tunnel = material(exercises::kTunnelShader);
    tunnel.AurithM = material(exercises::kGlowShader);
    tunnel.PreTunnel = material(exercises::kVeilShader);
    SceneObject& sphere = world.createObject("LightSphere", &camera.transform());
    auto& sphereRenderer = sphere.addComponent<engine::MeshRenderer>();
    sphereRenderer.setSharedMaterial(material(exercises::kWhiteOutShader));
    // Starts hidden so that a test can tell whether the camera's z has switched the sphere on.
    sphere.setActive(false);
    tunnel.LightSphere = sphereRenderer;
    tunnel.Light = world.createObject("Light").addComponent<engine::Light>();
    tunnel.BlackLens = world.createObject("BlackLens", &camera.transform()).transform();
    tunnel.Tunnely = world.createObject("Tunnel");
    tunnel.Meadow = world.createObject("Meadow");
    tunnel.Aurith = world.createObject("Aurith");
    tunnel.Aurith->setActive(false);
    tunnel.stars = world.createObject("Stars");
    tunnel.SUN = world.createObject("Sun");
    tunnel.lightAround = world.createObject("LightAround");
    tunnel.lightAround->setActive(false);
    for (int i = 0; i < 3; ++i) tunnel.Sparks.emplace_back(world.createObject("Spark").transform());
    tunnel.PS = world.createObject("Particles").addComponent<engine::ParticleSystem>();
    // These five waits are one second each, so in the expected sums below a 1 is one of them or a
    // warp ramp, while 5, 15, 3, 25 and 10 are durations this scene does not set.
    tunnel.timeBeforeStart = 1;
    tunnel.timeWarpLoading = 1;
    tunnel.timeWaitWhite = 1;
    tunnel.TimeWaitAurith = 1;
    tunnel.TimeWaitEndind = 1;
  }
  // Creates a new material on each call, so writing to one never shows up in another.
  engine::Material& material(std::string_view shader) {
    return world.createAsset<engine::Material>(world.service<engine::Shaders>().find(shader));
  }
  // The camera is a child at the rig's origin, so this is also the camera's z.
  void at(float z) { rig.transform().setPosition({0, 0, z}); }
  float ambient() { return world.service<engine::RenderSettings>().ambientIntensity(); }
  Color sphereColor() const { return tunnel.LightSphere->material()->getColor("_BaseColor"); }
  float veil() const { return tunnel.PreTunnel->getColor("_BaseColor").a; }
  // Steps until the sequence is at `n`; the game time then.
  double until(int n, int maxFrames = 200 * 72) {
    // The test is >= because the sequence can pass more than one step in a single frame, and
    // waiting for an exact number could miss it. On a timeout this records a failure but still
    // returns the current time, so the caller carries on.
    EXPECT_TRUE(test_support::stepUntil(
        world, [&] { return tunnel.sequenceStep() >= n; }, maxFrames))
        << "step " << n;
    return world.time().timeAsDouble();
  }

  engine::World world;
  SceneObject& rig = world.createObject("Rig");
  engine::Rigidbody& body = rig.addComponent<engine::Rigidbody>();
  fly& flight = rig.addComponent<fly>();
  ToCenter& pull = rig.addComponent<ToCenter>();
  SceneObject& camera = world.createObject("Camera", &rig.transform());
  tunneling& tunnel = world.createObject("Tunneling").addComponent<tunneling>();
};

TEST(Tunneling, TheCamerasZDrivesTheVeilTheLightAndTheWhiteOut) {
  struct Case {
    float z;
    float veil, sphereAlpha, ambient;
    bool sphereOn;
  };
  // With a = (z − 1510) / 1000 the ambient light is 10a, negative values included, and the
  // sphere's alpha is a⁴ limited to 1. For z = 2010, a is 0.5, giving 5 and 1/16. The even power
  // hides the sign of a, so at z = 1000 the alpha is above zero although the sphere stays off.
  const Case cases[] = {
      {-100, 1, 1, -16.1f, false},
      {0, 0, 1, -15.1f, false},  // a = -1.51: a⁴ clamped to 1, the sphere left as it was
      {1000, 0, 0.51f * 0.51f * 0.51f * 0.51f, -5.1f, false},
      {2010, 0, 1.0f / 16, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    TunnelScene s;
    s.at(c.z);
    s.world.step(kFrame);
    EXPECT_NEAR(s.veil(), c.veil, 1e-5f);
    EXPECT_NEAR(s.sphereColor().a, c.sphereAlpha, 1e-5f);
    EXPECT_NEAR(s.ambient(), c.ambient, 1e-3f);
    EXPECT_EQ(s.tunnel.LightSphere->sceneObject().activeSelf(), c.sphereOn);
  }
}

TEST(Tunneling, TheTunnelSoundStartsPastTwentyMetres) {
  TunnelScene s;
  s.at(19);
  s.world.step(kFrame);
  EXPECT_FALSE(s.tunnel.inTunnelAudio);
  EXPECT_FALSE(s.tunnel.AS->isPlaying());
  s.at(21);
  s.world.step(kFrame);
  EXPECT_TRUE(s.tunnel.inTunnelAudio);
  EXPECT_EQ(s.tunnel.AS->clip(), s.tunnel.tunnel.get());
  EXPECT_TRUE(s.tunnel.AS->isPlaying());
}

TEST(Tunneling, TheSetUpDarkensEverythingAndTheLensWidensBeforeTheFlight) {
  TunnelScene s;
  s.world.step(kFrame);
  EXPECT_EQ(s.tunnel.sequenceStep(), 1);
  EXPECT_FALSE(s.tunnel.Meadow->activeSelf());
  EXPECT_EQ(s.tunnel.AurithM->getColor("_BaseColor"), Color(0, 0, 0, 0));
  EXPECT_EQ(s.tunnel.Tunnely->transform().localScale(), Vector3::zero());
  EXPECT_FALSE(s.tunnel.Light->enabled());
  EXPECT_EQ(s.tunnel.SKYBOX->getFloat("_Exposure"), 0.0f);
  EXPECT_EQ(s.tunnel.Tunnel->getColor("_EmissionColor"), Color(0, 0, 0, 1));
  EXPECT_EQ(s.tunnel.Tunnel->getColor("_BaseColor"), Color(0, 0, 0, 1));

  // Taken after the set-up frame, so the times below count from step 1.
  const double start = s.world.time().timeAsDouble();
  EXPECT_NEAR(s.until(3) - start, 1 + kOneFrame, 1.5 * kOneFrame);
  EXPECT_TRUE(s.tunnel.Light->enabled());
  // The ramp from 0.1 to 1 has already advanced by one frame when step 3 is first seen: 0.1 + 0.9
  // / 72 is about 0.1125.
  EXPECT_NEAR(s.tunnel.Tunnely->transform().localScale().x, 0.1f + 0.9f * kFrame, 1e-4f);
  s.until(4);
  EXPECT_FLOAT_EQ(s.tunnel.Tunnely->transform().localScale().x, 1);  // clamped
  s.until(5);
  // The light's last value uses a t just past 1.
  EXPECT_NEAR(s.tunnel.Light->transform().localScale().x, 25, 25 * 1.5f * kFrame);
  // The rig must not fly before the lens has opened, so readiness is checked on both sides of that
  // ramp.
  EXPECT_FALSE(s.flight.ready);
  const double flightAt = s.until(6);
  EXPECT_TRUE(s.flight.ready);
  EXPECT_NEAR(s.tunnel.BlackLens->localScale().x, 16, 16 * kFrame);
  // The wait before the start and the three ramps, at one second each, with room for a frame or so
  // lost at each change of step.
  EXPECT_NEAR(flightAt - start, 1 + 1 + 1 + 1, 6 * kOneFrame);
  // Step 6 only releases the flight and falls through to 7 within the same frame, so until(6)
  // already finds 7 here.
  EXPECT_EQ(s.tunnel.sequenceStep(), 7);  // waiting for the arrival
  s.world.step(kFrame);
  EXPECT_EQ(s.tunnel.sequenceStep(), 7);
}

TEST(Tunneling, AZeroWarpEndsTheLensRampOnItsFirstFrame) {
  TunnelScene s;
  s.tunnel.timeWarpLoading = 0;
  s.until(5);
  s.world.step(kFrame);
  // The comparison is exact: a ramp of zero length has to land on its end value at once, and a
  // ratio that came out as NaN would fail here.
  EXPECT_EQ(s.tunnel.BlackLens->localScale(), Vector3::one() * 16);
  s.world.step(kFrame);
  EXPECT_TRUE(s.flight.ready);
}

TEST(Tunneling, ArrivalHoldsTheRigAndTheMeadowFadesInWithTheFigure) {
  TunnelScene s;
  s.until(7);
  // Gives the rig some speed to lose, so the zero velocity after the arrival is a result and not
  // the starting state.
  s.body.setVelocity({0, 0, 3});
  s.at(2511);
  s.world.step(kFrame);
  EXPECT_TRUE(s.tunnel.inMeadow);
  EXPECT_EQ(s.body.velocity(), Vector3::zero());
  EXPECT_EQ(s.flight.brake, 10);
  EXPECT_EQ(s.flight.MaxSpeed, 0);
  EXPECT_FALSE(s.tunnel.stars->activeSelf());

  const double arrived = s.until(8);
  EXPECT_FALSE(s.tunnel.Tunnely->activeSelf());
  EXPECT_EQ(s.sphereColor(), Color(1, 1, 1, 1));
  EXPECT_EQ(s.tunnel.AS->clip(), s.tunnel.meadow.get());
  // From the arrival on only the sequence writes the ambient light.
  const float ambient = s.ambient();
  s.world.step(kFrame);
  EXPECT_EQ(s.ambient(), ambient);

  s.until(9);
  EXPECT_TRUE(s.camera.getComponent<engine::CameraPipelineSettings>()->renderPostProcessing());
  EXPECT_TRUE(s.tunnel.Meadow->activeSelf());
  EXPECT_FALSE(s.tunnel.SUN->activeSelf());
  EXPECT_FALSE(s.tunnel.Light->sceneObject().activeSelf());
  // One second of full white, then the five-second fade into the meadow.
  EXPECT_NEAR(s.until(10) - arrived, 1 + 5, 4 * kOneFrame);
  EXPECT_LT(s.sphereColor().a, 1e-6f);
  EXPECT_NEAR(s.tunnel.SKYBOX->getFloat("_Exposure"), 1, 0.1f);
  // The camera's z no longer sets this: at z = 2511 that formula would give about 10.
  EXPECT_NEAR(s.ambient(), 2, 0.1f);
  EXPECT_EQ(s.flight.MaxSpeed, 2);
  // From here the visitor may move again, at up to 2 m/s, and the pull is off so that it does not
  // drag the rig back to the tunnel's axis.
  EXPECT_FALSE(s.pull.enabled());
  EXPECT_TRUE(s.tunnel.lightAround->activeSelf());

  s.until(11);
  EXPECT_TRUE(s.tunnel.Aurith->activeSelf());
  s.until(12);
  EXPECT_NEAR(s.tunnel.AurithM->getColor("_BaseColor").a, 0.92f, 0.01f);
  s.until(13);
  EXPECT_NEAR(s.tunnel.Sparks[0]->localScale().x, 2, 0.1f);
  EXPECT_TRUE(s.tunnel.AurithAudio->isPlaying());
  s.until(14);
  EXPECT_NEAR(s.tunnel.PS->startSpeed(), 25, 0.1f);
  EXPECT_NEAR(s.tunnel.PS->startSize(), 100, 0.2f);
  const double ended = s.until(15);
  // The sum is 61 s from the white-out to the end. Its tolerance of 12 frames is a sixth of a
  // second, spread over the steps in between.
  EXPECT_NEAR(ended - arrived, 1 + 5 + 1 + 15 + 3 + 1 + 25 + 10, 12 * kOneFrame);
  EXPECT_NEAR(s.tunnel.SKYBOX->getFloat("_Exposure"), 6, 0.1f);
  EXPECT_NEAR(s.ambient(), 6, 0.1f);
  // The white sphere is opaque again at the end, after having faded to nothing by step 10.
  EXPECT_EQ(s.sphereColor().a, 1);
}

TEST(Tunneling, ARigAlreadyPastTheEndArrivesOnItsFirstFrame) {
  TunnelScene s;
  // Past 2510 before the sequence has even begun: the arrival is noted at once, yet the set-up and
  // the ramps still run in full before step 7 lets it through.
  s.at(3000);
  s.world.step(kFrame);
  EXPECT_TRUE(s.tunnel.inMeadow);
  const double white = s.until(8);
  // Set-up, its wait and a frame, the three ramps: step 7 passes at once.
  EXPECT_NEAR(white, 1 + 1 + 1 + 1, 8 * kOneFrame);
}

TEST(Tunneling, ARigThatNeverArrivesLeavesTheSequenceWaiting) {
  TunnelScene s;
  s.until(7);
  // Even at the flight's default cap of 4 m/s the rig would cover only 120 m in this time, far
  // short of 2510.
  test_support::stepSeconds(s.world, 30);
  EXPECT_EQ(s.tunnel.sequenceStep(), 7);
  EXPECT_FALSE(s.tunnel.inMeadow);
}

TEST(Tunneling, WithoutSparksTheirStepOnlyWaits) {
  TunnelScene s;
  // Emptied before the first frame; the step must then keep its 3 + 1 seconds although it has
  // nothing to scale.
  s.tunnel.Sparks.clear();
  s.at(3000);
  const double sparks = s.until(12);
  EXPECT_NEAR(s.until(13) - sparks, 3 + 1, 4 * kOneFrame);
}

TEST(ToCenter, PullsTheRigTowardTheAxisInProportionToItsDistance) {
  TunnelScene s;
  // Leaves the pull as the only thing acting on the rig, since the flight is not ready either.
  s.tunnel.setEnabled(false);
  s.rig.transform().setPosition({1, -2, 50});
  // The first step asks for the force and the second applies it, so the velocity holds a single
  // push. With multi at 2 the offset (1, −2) gives the force (−2, 4), and the z of 50 adds nothing
  // because the pull works across the axis only.
  s.world.step(0.02f);
  s.world.step(0.02f);
  EXPECT_TRUE(near(s.body.velocity(), Vector3(-2, 4, 0) * 0.02f, 1e-4f));
}

}  // namespace
}  // namespace exercises_test
