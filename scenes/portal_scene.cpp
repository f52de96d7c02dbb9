#include "scenes/portal_scene.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/disable_logs.h"
#include "portal_experience/laser_start.h"
#include "portal_experience/phased_room_movement.h"
#include "portal_experience/portal_manager.h"
#include "portal_experience/scene_model_loader.h"
#include "portal_experience/tarsel_laser.h"
#include "scenes/portal_look.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/visit_reporter.h"
#include "scenes/visit_staging.h"
#include "xr/hand.h"
#include "xr/head_pose_driver.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using engine::World;

namespace {

struct Assets {
  engine::Mesh& quad;
  engine::Mesh& portalQuad;  // at full size (scale 1.2) under the ceiling it spans 2.4 × 3 m
  engine::Mesh& cube;
  engine::Mesh& sphere;
  engine::Material& sparkle;   // glowing specks: the beams, the hit effects, the chakras
  engine::Material& glow;      // glowing blobs: the chakra orbs' halos
  engine::Material& hitGlow;   // where a beam lands
  engine::Material& orb;       // the chakra orbs' bright cores
  engine::Material& comets;    // the streaks out of the open portal
  engine::Material& handGlow;  // around a firing hand, close to the eyes
  engine::Material& laser;
  engine::Material& room;
  engine::Material& ceiling;
  engine::Material& furniture;
  engine::Material& skin;
  engine::Material& creature;
  engine::Material& portal;
};

// The laser a launcher instantiates: a two-point beam, its sparkle and a hit effect that glows
// where the beam lands.
SceneObject& makeLaserTemplate(World& w, Assets& a) {
  SceneObject& laser = w.createTemplate("Laser");
  auto& line = laser.addComponent<engine::LineRenderer>();
  line.setPositionCount(2);
  // Thin at the hand, close to the eyes; perspective does the rest.
  line.setStartWidth(0.006f);
  line.setEndWidth(0.014f);
  line.setSharedMaterial(a.laser);
  line.setEnabled(false);  // shown from the end of the beam's first step
  // Specks running up the beam from the hand.
  Effect specks{{0.4f, 0.75f, 1, 1}, 30, 0.012f, 1.6f, 0.45f, 4};
  specks.world = true;
  auto& sparkle = laser.addComponent<engine::ParticleSystem>();
  sparkle.setStartColor(specks.color);
  sparkle.setEmissionRate(specks.rate);
  sparkle.setStartSize(specks.size);
  sparkle.setStartSpeed(specks.speed);
  sparkle.setStartLifetime(specks.lifetime);
  sparkle.setShapeAngle(specks.cone);
  sparkle.setSimulationSpace(engine::ParticleSystemSimulationSpace::World);
  laser.addComponent<engine::ParticleSystemRenderer>().setSharedMaterial(a.sparkle);
  // Sparks falling from where the beam lands, over a glow that sits on the spot.
  Effect sparks{{0.35f, 0.7f, 1, 1}, 50, 0.02f, 0.5f, 0.6f, 55, 0.15f, true};
  SceneObject& hit = makeEffect(w, "HitEffect", &laser.transform(), a.sparkle, sparks);
  makeEffect(w, "HitGlow", &hit.transform(), a.hitGlow, {{0.5f, 0.85f, 1, 1}, 30, 0.1f, 0, 0.3f});
  auto& beam = laser.addComponent<Tarsel_Laser>();
  beam.MaxLength = 10;
  beam.HitOffset = 0.01f;
  beam.HitEffect = hit;
  return laser;
}

// A hand: a palm with four fingers and a thumb along its forward (where it points), skin lit.
void makeHandShape(World& w, Assets& a, Transform& anchor, bool left) {
  SceneObject& hand = w.createObject("Palm", &anchor);
  const auto part = [&](const std::string& name, Vector3 at, Vector3 scale, float yaw = 0) {
    SceneObject& o = makeShape(w, name, &hand.transform(), a.sphere, a.skin);
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale(scale);
    if (yaw != 0) o.transform().setLocalRotation(Quaternion::euler(0, yaw, 0));
  };
  part("Back", {0, 0, -0.01f}, {0.075f, 0.028f, 0.085f});
  const float side = left ? 1.0f : -1.0f;  // the thumb is on the inner side
  for (int f = 0; f < 4; ++f) {
    const float x = (static_cast<float>(f) - 1.5f) * 0.019f;
    const float length = f == 0 || f == 3 ? 0.062f : 0.075f;
    part("Finger " + std::to_string(f + 1), {x, 0, 0.03f + 0.5f * length},
         {0.017f, 0.017f, length});
  }
  part("Thumb", {side * 0.045f, -0.004f, 0.005f}, {0.02f, 0.02f, 0.06f}, side * -35.0f);
}

// A tracked hand under the tracking space with its laser launcher.
xr::Hand& makeHand(World& w, Assets& a, Transform& trackingSpace, xr::HandType type,
                   SceneObject& laserTemplate) {
  const bool left = type == xr::HandType::Left;
  SceneObject& anchor = w.createObject(left ? "LeftHandAnchor" : "RightHandAnchor", &trackingSpace);
  auto& hand = anchor.addComponent<xr::Hand>();
  hand.handType = type;
  makeHandShape(w, a, anchor.transform(), left);
  SceneObject& launcherObject = w.createObject("LaserStart", &anchor.transform());
  SceneObject& firePoint = w.createObject("FirePoint", &launcherObject.transform());
  firePoint.transform().setLocalPosition({0, 0, 0.05f});
  // A soft light around the fingertips while the hand fires.
  SceneObject& rayParticles = makeEffect(w, "RayParticles", &launcherObject.transform(), a.handGlow,
                                         {{0.5f, 0.8f, 1, 1}, 24, 0.05f, 0.05f, 0.5f, 40});
  rayParticles.transform().setLocalPosition({0, 0, 0.1f});
  rayParticles.setActive(false);
  auto& launcher = launcherObject.addComponent<LaserStart>();
  launcher.FirePoint = firePoint;
  launcher.RayParticles = rayParticles;
  launcher.Prefabs.push_back(Ref<SceneObject>(laserTemplate));
  return hand;
}

// An anchor template: child 0 the volume, child 1 the plane, child 2 the mesh.
SceneObject& makeAnchorTemplate(World& w, Assets& a, const std::string& name, bool ceiling) {
  SceneObject& t = w.createTemplate(name);
  makeShape(w, "Volume", &t.transform(), a.cube, a.furniture);
  SceneObject& plane = makeShape(w, "Plane", &t.transform(), a.quad, ceiling ? a.ceiling : a.room);
  if (ceiling) {
    plane.setLayer(engine::Layers::kRoom);  // what the lasers cast against
    plane.addComponent<engine::BoxCollider>();
  }
  SceneObject& mesh = w.createObject("Mesh", &t.transform());
  mesh.addComponent<engine::MeshFilter>();
  mesh.addComponent<engine::MeshRenderer>().setSharedMaterial(a.room);
  mesh.addComponent<engine::MeshCollider>();
  return t;
}

// The orbs' cores: they cover what is behind them in their own colour, so the colour shows
// whatever the wall behind; the halo around them glows.
engine::Material& makeOrbMaterial(World& w) {
  engine::Material& m = makeMaterial(w, "Mindful/Particles", Color::white(), "Orb");
  m.setFloat("_Softness", 0.9f);
  m.setRenderQueue(engine::renderQueue::kTransparent + 10);  // over the halos
  m.setFloat("_FadeIn", 0.15f);
  m.setFloat("_FadeOut", 0.4f);
  return m;
}

const Color kChakraColors[7] = {{1, 0, 0, 1},    {1, 0.5f, 0, 1}, {1, 1, 0, 1},   {0, 1, 0, 1},
                                {0, 0.6f, 1, 1}, {0.3f, 0, 1, 1}, {0.8f, 0, 1, 1}};

// A chakra marker: a glowing orb of its colour (a bright core in a soft halo, specks drifting
// off it), all particles, so that its brightness follows its alpha. Its visual's fourth child is
// the aura that grows at the end of the sequence: a shell in its colour that tints the view of
// whoever stands inside it; unseen until then.
ChakraControl& makeChakra(World& w, Assets& a, int index, engine::Material& aura) {
  const Color color = kChakraColors[index];
  SceneObject& marker = makeEffect(w, "Chakra " + std::to_string(index + 1), nullptr, a.sparkle,
                                   {color, 14, 0.018f, 0.1f, 1.4f, 180});
  // A column in front of the user, root to crown, low enough to be seen looking ahead.
  marker.transform().setPosition({0, 0.95f + 0.14f * static_cast<float>(index), 1.5f});
  SceneObject& visual = w.createObject("Visual", &marker.transform());
  makeEffect(w, "Ring 0", &visual.transform(), a.orb, {color, 30, 0.07f, 0, 0.5f});
  makeEffect(w, "Ring 1", &visual.transform(), a.glow, {color, 12, 0.22f, 0, 0.8f});
  makeEffect(w, "Ring 2", &visual.transform(), a.sparkle, {color, 8, 0.03f, 0.02f, 0.9f, 180});
  makeShape(w, "Ring 3", &visual.transform(), a.sphere, aura)
      .transform()
      .setLocalScale(Vector3::zero());
  auto& chakra = marker.addComponent<ChakraControl>();
  chakra.alpha = 0;
  return chakra;
}

}  // namespace

void buildPortalScene(World& w) {
  registerPortalShaders(w);
  engine::Material& laser = makeMaterial(w, "Mindful/Beam", {0.35f, 0.7f, 1, 1}, "Laser");
  laser.setMainTexture(makeBeamTexture(w));
  laser.setTexture("_Noise", makeNoiseTexture(w));
  laser.setFloat("_Intensity", 2.2f);
  Assets a{engine::createQuadMesh(w, 1, 1),
           engine::createQuadMesh(w, 0.25f, 0.25f),
           engine::createCubeMesh(w),
           engine::createSphereMesh(w),
           makeGlowMaterial(w, "Sparkle", 1.8f, 0.1f),
           makeGlowMaterial(w, "Glow", 0.25f),
           makeGlowMaterial(w, "HitGlow", 1.5f),
           makeOrbMaterial(w),
           makeGlowMaterial(w, "Comets", 1.3f, 0.6f),
           makeGlowMaterial(w, "HandGlow", 0.8f, 0.15f),
           laser,
           makeMaterial(w, "Mindful/Lit", {0.42f, 0.42f, 0.5f, 1}, "Room"),
           makeMaterial(w, "Mindful/Lit", {0.55f, 0.55f, 0.62f, 1}, "Ceiling"),
           makeMaterial(w, "Mindful/Lit", {0.55f, 0.4f, 0.3f, 1}, "Furniture"),
           makeMaterial(w, "Mindful/Lit", {0.93f, 0.72f, 0.6f, 1}, "Skin"),
           makeMaterial(w, "Mindful/Lit", {0.35f, 0.9f, 0.6f, 1}, "Creature"),
           makeMaterial(w, "Luminarch/Portals/PortalSurface", Color::white(), "PortalSurface")};

  // Solid things are drawn first, so the glows in front of them are never painted over.
  for (engine::Material* solid : {&a.room, &a.ceiling, &a.furniture, &a.skin, &a.creature}) {
    solid->setRenderQueue(engine::renderQueue::kGeometry);
  }

  w.createObject("StartUp").addComponent<DisableLogs>();
  // The whole visit, closing included, with room for a slower user.
  w.service<RunReport>().naturalSeconds = 600;

  // Light and sky.
  auto& sun = w.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(Quaternion::euler(50, -30, 0));
  w.service<engine::RenderSettings>().setSkybox(
      makeMaterial(w, "Mindful/Skybox", Color::white(), "Sky"));
  auto& lamp = w.createObject("RoomLight").addComponent<engine::Light>();
  lamp.setType(engine::LightType::Point);
  lamp.transform().setPosition({0, 1.2f, 0.5f});
  lamp.setRange(8);
  lamp.setIntensity(0.5f);

  // The camera rig: the head camera and both tracked hands under the tracking space.
  SceneObject& rig = w.createObject("CameraRig");
  SceneObject& trackingSpace = w.createObject("TrackingSpace", &rig.transform());
  SceneObject& head = w.createObject("CenterEyeAnchor", &trackingSpace.transform());
  head.setTag("MainCamera");
  auto& camera = head.addComponent<engine::Camera>();
  camera.setNearClipPlane(0.1f);
  camera.setClearFlags(engine::CameraClearFlags::Skybox);
  // What glows brighter than white blooms; the rest stays as drawn.
  auto& post = head.addComponent<engine::CameraPipelineSettings>();
  post.setRenderPostProcessing(true);
  post.setToneMapping(engine::ToneMapping::Clamp);
  post.setBloomThreshold(1.4f);
  post.setBloomIntensity(0.5f);
  head.addComponent<xr::HeadPoseDriver>();
  SceneObject& laserTemplate = makeLaserTemplate(w, a);
  xr::Hand& leftHand = makeHand(w, a, trackingSpace.transform(), xr::HandType::Left, laserTemplate);
  xr::Hand& rightHand =
      makeHand(w, a, trackingSpace.transform(), xr::HandType::Right, laserTemplate);

  // The portal: its surface quad faces down into the room once it hangs under the ceiling.
  SceneObject& portal = w.createObject("Portal");
  portal.transform().setRotation(Quaternion::euler(-90, 0, 0));
  portal.addComponent<Quendal::Luminarch::Portal>();
  SceneObject& surfaceObject =
      makeShape(w, "PortalSurface", &portal.transform(), a.portalQuad, a.portal);
  surfaceObject.transform().setLocalScale(Vector3::zero());
  // A little in front of the ceiling plane the portal hangs in, so the two never fight for depth.
  surfaceObject.transform().setLocalPosition({0, 0, -0.02f});
  auto& surface = surfaceObject.addComponent<Quendal::Luminarch::PortalSurface>();
  surface.Material = a.portal;
  // Its trigger volume spans the full-size surface and reaches 60 cm down into the room, so the
  // renderer covers the near plane of a head that comes that close; out of the rays' way.
  SceneObject& transporterObject = w.createObject("PortalTransporter", &portal.transform());
  transporterObject.setLayer(engine::Layers::kIgnoreRaycast);
  auto& volume = transporterObject.addComponent<engine::BoxCollider>();
  volume.setSize({0.3f, 0.3f, 0.6f});
  volume.setCenter({0, 0, -0.3f});
  transporterObject.addComponent<engine::Rigidbody>().setIsKinematic(true);
  transporterObject.addComponent<Quendal::Luminarch::PortalTransporter>();

  // The room loader and its two anchor templates.
  auto& loader = w.createObject("SceneModelLoader").addComponent<SceneModelLoader>();
  loader.SceneObjectPrefab = makeAnchorTemplate(w, a, "CeilingAnchor", true);
  loader.SceneObjectPrefab_Overlay = makeAnchorTemplate(w, a, "OverlayAnchor", false);
  loader._trackingSpace = trackingSpace.transform();
  loader.Portal = portal.transform();

  // The chakra markers, with their auras, and the comets that stream down out of the open portal.
  std::vector<Ref<ChakraControl>> chakras;
  for (int i = 0; i < 7; ++i) {
    engine::Material& aura =
        makeMaterial(w, "Mindful/Aura", kChakraColors[i], "Aura " + std::to_string(i + 1));
    aura.setFloat("_Opacity", 0.05f);
    chakras.emplace_back(makeChakra(w, a, i, aura));
  }
  Effect streaks{{1, 0.8f, 0.45f, 1},
                 40,
                 0.02f,
                 0.8f,
                 1.1f,
                 75,
                 0.03f,
                 true,
                 engine::ParticleSystemRenderMode::Stretch};
  SceneObject& comets = makeEffect(w, "Comets", nullptr, a.comets, streaks);
  comets.transform().setRotation(Quaternion::euler(90, 0, 0));  // down into the room
  auto& cometSystem = *comets.getComponent<engine::ParticleSystem>();
  cometSystem.setPlayOnAwake(false);  // from the opening on

  // The visiting creature, switched on when the portal opens, with its seven chakra lights.
  SceneObject& gizmo = w.createObject("TargetGizmo");
  SceneObject& alien = w.createObject("alien");
  alien.transform().setLocalScale(Vector3::one() * 0.35f);
  for (int i = 0; i < 7; ++i) {
    SceneObject& light = makeEffect(w, "AlienChakra " + std::to_string(i + 1), &alien.transform(),
                                    a.orb, {kChakraColors[i], 30, 0.05f, 0, 0.5f});
    light.setActive(false);
  }
  engine::Material& dark = makeMaterial(w, "Mindful/Lit", {0.05f, 0.05f, 0.12f, 1}, "Eyes");
  engine::Material& shine = makeMaterial(w, "Mindful/Unlit", {2.5f, 2.5f, 2.5f, 1}, "Shine");
  engine::Material& bulbs = makeMaterial(w, "Mindful/Unlit", {1.2f, 3, 1.6f, 1}, "Bulbs");
  for (engine::Material* solid : {&dark, &shine, &bulbs}) {
    solid->setRenderQueue(engine::renderQueue::kGeometry);
  }
  buildCreatureBody(
      w, alien,
      {a.sphere, a.cube, a.creature, dark, shine, bulbs, makeGlowMaterial(w, "FloatGlow", 0.5f)});
  auto& body = alien.addComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  body.setIsKinematic(true);  // moved directly while it waits and descends
  body.setDrag(1.0f);
  alien.addComponent<engine::AudioSource>();
  auto& creature = alien.addComponent<PhasedRoomMovement>();
  creature.Arrive = makeTone(w, "Arrive", 330, 2);
  creature.Patrol = makeTone(w, "Patrol", 440, 2);
  creature.Departure = makeTone(w, "Departure", 262, 2);
  creature.targetGizmo = gizmo.transform();
  alien.setActive(false);

  // The portal controller. Its own source plays the closing clip, once; the hum that follows the
  // energy volume loops on a source of its own.
  SceneObject& managerObject = w.createObject("PortalManager");
  auto& own = managerObject.addComponent<engine::AudioSource>();
  auto& hum = w.createObject("Hum", &managerObject.transform()).addComponent<engine::AudioSource>();
  hum.setClip(makeTone(w, "Hum", 110, 4));
  hum.setLoop(true);
  hum.setPlayOnAwake(true);
  hum.setVolume(0);
  auto& manager = managerObject.addComponent<PortalManager>();
  manager.Camera = head.transform();
  manager.left = leftHand.transform();
  manager.right = rightHand.transform();
  manager.LeftHand = leftHand;
  manager.RightHand = rightHand;
  manager.PS = surface;
  manager.AS = hum;
  manager.Comets = comets;
  manager.Chakras = chakras;
  manager.endClip = makeTone(w, "Closing", 523, 3);
  manager.alien = alien;

  // The default user of the simulated headset for this scene, and what the keyboard-and-mouse
  // user is told to do.
  loadDefaultUser(w, "portal_visit.json");
  w.service<xr::SimulatedHeadset>().setKeyboardHint(
      "Look up at the ceiling, lift your hands and pinch to pump the portal open");

  // Before the reporter, so the reporter sees the creature where it is drawn.
  auto& staging = w.createObject("VisitStaging").addComponent<VisitStaging>();
  staging.surface = surface;
  staging.comets = cometSystem;
  staging.creature = creature;

  auto& reporter = w.createObject("VisitReporter").addComponent<VisitReporter>();
  reporter.manager = manager;
  reporter.surface = surface;
  reporter.alien = alien;
  reporter.creature = creature;
  reporter.chakras = chakras;
  reporter.loader = loader;
  reporter.closingSound = own;

  // --- The other place, seen through the ceiling portal ---
  // A partner portal far from the room, facing up into a bright sky above a few large coloured
  // shapes: looking up through the ceiling one looks up out of the partner's front.
  {
    auto* ceilingPortal = portal.getComponent<Quendal::Luminarch::Portal>();
    SceneObject& otherPlace = w.createObject("OtherPlace");
    otherPlace.transform().setPosition({0, 0, 500});
    SceneObject& partnerObject = w.createObject("PortalPartner", &otherPlace.transform());
    partnerObject.transform().setRotation(Quaternion::euler(90, 0, 0));
    // The scale the ceiling portal takes under the default room's 4 × 5 m ceiling plane, so the
    // view through the pair is not squashed.
    partnerObject.transform().setLocalScale({8, 10, 1});
    auto& partner = partnerObject.addComponent<Quendal::Luminarch::Portal>();
    SceneObject& partnerSurfaceObject =
        makeShape(w, "PortalPartnerSurface", &partnerObject.transform(), a.portalQuad, a.portal);
    partnerSurfaceObject.transform().setLocalScale(Vector3::one() *
                                                   1.2f);  // the ceiling's full size
    auto& partnerSurface = partnerSurfaceObject.addComponent<Quendal::Luminarch::PortalSurface>();
    partnerSurface.Material = a.portal;
    ceilingPortal->OtherPortal = partner;
    partner.OtherPortal = *ceilingPortal;

    engine::Material& otherSky = makeMaterial(w, "Mindful/Skybox", Color::white(), "OtherPlaceSky");
    otherSky.setColor("_Tint", {1.0f, 0.45f, 0.85f, 1});
    surface.CustomSkybox = otherSky;
    partnerSurface.CustomSkybox = otherSky;

    auto& glow =
        w.createObject("OtherPlaceLight", &otherPlace.transform()).addComponent<engine::Light>();
    glow.setType(engine::LightType::Point);
    glow.transform().setLocalPosition({0, 12, 0});
    glow.setColor({1, 0.9f, 0.7f, 1});
    glow.setIntensity(2);
    glow.setRange(60);

    struct Shape {
      const char* name;
      bool sphere;
      Vector3 position;
      float size;
      Color color;
    };
    // Where a user under the ceiling looks when looking up and ahead: through the pair that is up
    // and toward −z here.
    const Shape shapes[] = {{"RedBlock", false, {0, 8, -6}, 3, {1, 0.1f, 0.1f, 1}},
                            {"GreenOrb", true, {4, 13, -10}, 4, {0.1f, 1, 0.2f, 1}},
                            {"BlueBlock", false, {-4, 9, -9}, 3, {0.1f, 0.3f, 1, 1}},
                            {"GoldOrb", true, {0, 18, -14}, 5, {1, 0.85f, 0.1f, 1}}};
    for (const Shape& shape : shapes) {
      engine::Material& m = makeMaterial(w, "Mindful/Unlit", shape.color, shape.name);
      SceneObject& o =
          makeShape(w, shape.name, &otherPlace.transform(), shape.sphere ? a.sphere : a.cube, m);
      o.setLayer(engine::Layers::kDefault);  // RenderTheseLayers draws every layer
      o.transform().setLocalPosition(shape.position);
      o.transform().setLocalScale(Vector3::one() * shape.size);
    }

    auto& portalRenderer =
        w.createObject("PortalRenderer").addComponent<Quendal::Luminarch::PortalRenderer>();
    portalRenderer.Portals = {ceilingPortal};
    portalRenderer.recursions = 2;
  }
}

}  // namespace scenes
