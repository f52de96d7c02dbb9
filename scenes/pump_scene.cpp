/*
 * Builds the hand-pump scene in one pass, from surroundings to rig to gesture to reporter. The
 * order follows the references: the head and hands exist before the Shield that takes their
 * transforms, the Shield before the gaze target that switches it, and all of them before the
 * reporter. At run time the simulated user's timeline moves the head and hands, the Shield reads
 * them and spawns copies of the orb template, and the pointer events reach it through GazeToPump.
 */
#include "scenes/pump_scene.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/pointer_events.h"
#include "portal_experience/gaze_to_pump.h"
#include "portal_experience/orb_controller.h"
#include "portal_experience/shield.h"
#include "scenes/headset_start.h"
#include "scenes/pump_reporter.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "xr/hand.h"
#include "xr/head_pose_driver.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using engine::World;

namespace {

// The orb a first raise spawns: its particles, a core whose opacity and a shell whose blue follow
// the orb's strength, and its hum, whose volume the pump sets.
SceneObject& makeOrbTemplate(World& w, engine::Mesh& sphere) {
  // Made as a template, so this object is only the pattern that the Shield copies. Its parts are
  // children, which lets a copy bring its own core and shell.
  SceneObject& orb = w.createTemplate("Orb");
  orb.transform().setPosition({0, 1, 0.5f});
  engine::Material& sparks = makeMaterial(w, "Mindful/Particles", Color::white(), "Orb Sparks");
  auto& ps = orb.addComponent<engine::ParticleSystem>();
  ps.setEmissionRate(90);
  ps.setStartLifetime(1.5f);
  ps.setStartSpeed(0.2f);
  ps.setStartSize(0.05f);
  ps.setShapeAngle(80);
  orb.addComponent<engine::ParticleSystemRenderer>().setSharedMaterial(sparks);
  SceneObject& core =
      makeShape(w, "Core", &orb.transform(), sphere,
                makeMaterial(w, "Mindful/Particles", {0.45f, 0.8f, 1, 1}, "Orb Core"));
  // Half the shell's size, so the core sits inside it. The shell keeps the default scale.
  core.transform().setLocalScale(Vector3::one() * 0.5f);
  SceneObject& shell = makeShape(w, "Shell", &orb.transform(), sphere,
                                 makeMaterial(w, "Unlit/Transparent", {0, 0, 0, 0}, "Orb Shell"));
  auto& controller = orb.addComponent<orbController>();
  // Both lookups are dereferenced unchecked. They hold because makeShape gives every shape a
  // MeshRenderer; a part built another way would need one too.
  controller.MR = *core.getComponent<engine::MeshRenderer>();
  controller.MR2 = *shell.getComponent<engine::MeshRenderer>();
  controller.targetColor = {0.3f, 0.55f, 1, 1};
  auto& hum = orb.addComponent<engine::AudioSource>();
  // 174 Hz for 4 s is 696 whole cycles, and makeTone fades both ends to silence, so the loop
  // restarts without a click.
  hum.setClip(makeTone(w, "Orb Hum", 174, 4));
  hum.setLoop(true);
  hum.setPlayOnAwake(true);
  // The hum plays from the moment the orb wakes but stays silent until its volume is raised.
  hum.setVolume(0);
  return orb;
}

// Makes one hand's anchor under the tracking space. The palm is a child of the anchor, so it
// follows the tracked pose with no code of its own, and its 0.08 scale leaves the anchor itself
// unscaled.
xr::Hand& makeHand(World& w, Transform& trackingSpace, xr::HandType type, engine::Mesh& sphere,
                   engine::Material& skin) {
  const bool left = type == xr::HandType::Left;
  SceneObject& anchor = w.createObject(left ? "LeftHandAnchor" : "RightHandAnchor", &trackingSpace);
  auto& hand = anchor.addComponent<xr::Hand>();
  hand.handType = type;
  makeShape(w, "Palm", &anchor.transform(), sphere, skin)
      .transform()
      .setLocalScale(Vector3::one() * 0.08f);
  return hand;
}

}  // namespace

void buildPumpScene(World& w) {
  engine::Mesh& sphere = engine::createSphereMesh(w);
  engine::Mesh& cube = engine::createCubeMesh(w);

  w.createObject("StartUp").addComponent<HeadsetStartUp>();
  auto& sun = w.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(Quaternion::euler(50, -30, 0));
  w.service<engine::RenderSettings>().setSkybox(
      makeMaterial(w, "Mindful/Skybox", Color::white(), "Sky"));
  SceneObject& floor = makeShape(w, "Floor", nullptr, cube,
                                 makeMaterial(w, "Mindful/Lit", {0.35f, 0.3f, 0.28f, 1}, "Floor"));
  // Half the 0.1 thickness below zero, which puts the top face at y = 0, the level that the other
  // heights here are measured from.
  floor.transform().setPosition({0, -0.05f, 0});
  floor.transform().setLocalScale({6, 0.1f, 6});
  floor.addComponent<engine::BoxCollider>();

  // The rig: the head camera and both tracked hands under the tracking space.
  SceneObject& rig = w.createObject("CameraRig");
  SceneObject& trackingSpace = w.createObject("TrackingSpace", &rig.transform());
  SceneObject& head = w.createObject("CenterEyeAnchor", &trackingSpace.transform());
  head.setTag("MainCamera");
  auto& camera = head.addComponent<engine::Camera>();
  // Close enough that a hand 10 cm from the eyes is still drawn.
  camera.setNearClipPlane(0.05f);
  camera.setClearFlags(engine::CameraClearFlags::Skybox);
  head.addComponent<xr::HeadPoseDriver>();
  engine::Material& skin = makeMaterial(w, "Mindful/Lit", {0.85f, 0.7f, 0.6f, 1}, "Hands");
  xr::Hand& left = makeHand(w, trackingSpace.transform(), xr::HandType::Left, sphere, skin);
  xr::Hand& right = makeHand(w, trackingSpace.transform(), xr::HandType::Right, sphere, skin);

  // A hint over the head, where the hands meet to start a stroke.
  SceneObject& aim = makeShape(w, "Pump Aim", nullptr, sphere,
                               makeMaterial(w, "Mindful/Unlit", {0.5f, 0.8f, 1, 0.35f}, "Aim"));
  aim.transform().setPosition({0, 2.05f, 0.25f});
  aim.transform().setLocalScale(Vector3::one() * 0.12f);

  // The Shield gets the transforms of the anchors, not of the palms, so it measures the tracked
  // poses themselves.
  auto& shield = w.createObject("Shield").addComponent<Shield>();
  shield.Camera = head.transform();
  shield.left = left.transform();
  shield.right = right.transform();
  shield.Prefab = makeOrbTemplate(w, sphere);
  shield.PumpAim = aim;

  // Looking at the target switches the pump to its automatic mode.
  SceneObject& target = makeShape(w, "Gaze Target", nullptr, sphere,
                                  makeMaterial(w, "Mindful/Lit", {1, 0.75f, 0.2f, 1}, "Target"));
  target.transform().setPosition({1.2f, 1.7f, 2});
  target.transform().setLocalScale(Vector3::one() * 0.3f);
  target.addComponent<engine::SphereCollider>();
  auto& gaze = target.addComponent<GazeToPump>();
  gaze.Shield = shield;
  auto& events = target.addComponent<engine::PointerEvents>();
  // The listener holds a Ref and tests it on each call, so an event that arrives after the
  // component is gone does nothing.
  events.onEnter.addListener([g = Ref<GazeToPump>(gaze)] {
    if (GazeToPump* p = g.get()) p->OnPointerEnter();
  });
  events.onExit.addListener([g = Ref<GazeToPump>(gaze)] {
    if (GazeToPump* p = g.get()) p->OnPointerExit();
  });

  // A failure here is only logged; the scene is still built, without its default user.
  loadDefaultUser(w, "pump.json");

  auto& reporter = w.createObject("Pump Reporter").addComponent<PumpReporter>();
  // Must be set before the first frame, since the reporter dereferences it without a check.
  reporter.shield = shield;
  // An upper limit in place of the default 10 s. The reporter ends the run 0.5 s after the
  // timeline, so a 15 s timeline stops at 15.5 s and a 25 s one at 20 s.
  w.service<RunReport>().naturalSeconds = 20;
}

}  // namespace scenes
