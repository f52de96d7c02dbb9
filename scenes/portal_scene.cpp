#include "scenes/portal_scene.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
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
#include "scenes/scene_assets.h"
#include "scenes/visit_reporter.h"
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

struct Assets {
  engine::Mesh& quad;
  engine::Mesh& portalQuad;  // at full size (scale 1.2) under the ceiling it spans 2.4 × 3 m
  engine::Mesh& cube;
  engine::Mesh& sphere;
  engine::Material& particles;
  engine::Material& laser;
  engine::Material& room;
  engine::Material& ceiling;
  engine::Material& furniture;
  engine::Material& creature;
  engine::Material& portal;
};

// The laser a launcher instantiates: a two-point beam, its sparkle and a hit effect.
SceneObject& makeLaserTemplate(World& w, Assets& a) {
  SceneObject& laser = w.createTemplate("Laser");
  auto& line = laser.addComponent<engine::LineRenderer>();
  line.setPositionCount(2);
  line.setWidth(0.012f);
  line.setSharedMaterial(a.laser);
  line.setEnabled(false);  // shown from the end of the beam's first step
  auto& sparkle = laser.addComponent<engine::ParticleSystem>();
  sparkle.setStartColor({0.4f, 0.7f, 1, 1});
  sparkle.setEmissionRate(30);
  laser.addComponent<engine::ParticleSystemRenderer>().setSharedMaterial(a.particles);
  SceneObject& hit =
      makeParticles(w, "HitEffect", &laser.transform(), a.particles, {0.6f, 0.9f, 1, 1}, 60);
  auto& beam = laser.addComponent<Tarsel_Laser>();
  beam.MaxLength = 10;
  beam.HitOffset = 0.01f;
  beam.HitEffect = hit;
  return laser;
}

// A tracked hand under the tracking space with its laser launcher.
xr::Hand& makeHand(World& w, Assets& a, Transform& trackingSpace, xr::HandType type,
                   SceneObject& laserTemplate) {
  const bool left = type == xr::HandType::Left;
  SceneObject& anchor = w.createObject(left ? "LeftHandAnchor" : "RightHandAnchor", &trackingSpace);
  auto& hand = anchor.addComponent<xr::Hand>();
  hand.handType = type;
  makeShape(w, "Palm", &anchor.transform(), a.sphere, a.furniture)
      .transform()
      .setLocalScale(Vector3::one() * 0.08f);
  SceneObject& launcherObject = w.createObject("LaserStart", &anchor.transform());
  SceneObject& firePoint = w.createObject("FirePoint", &launcherObject.transform());
  firePoint.transform().setLocalPosition({0, 0, 0.05f});
  SceneObject& rayParticles = makeParticles(w, "RayParticles", &launcherObject.transform(),
                                            a.particles, {0.5f, 0.8f, 1, 1}, 20);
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

// A chakra marker: particles whose brightness follows its alpha, and a visual whose fourth ring
// grows at the end of the sequence.
ChakraControl& makeChakra(World& w, Assets& a, int index, Color color) {
  SceneObject& marker =
      makeParticles(w, "Chakra " + std::to_string(index + 1), nullptr, a.particles, color, 15);
  marker.transform().setPosition({0, 0.95f + 0.14f * static_cast<float>(index), 0.7f});
  SceneObject& visual = w.createObject("Visual", &marker.transform());
  for (int ring = 0; ring < 4; ++ring) {
    makeShape(w, "Ring " + std::to_string(ring), &visual.transform(), a.sphere, a.furniture)
        .transform()
        .setLocalScale(Vector3::one() * 0.02f);
  }
  auto& chakra = marker.addComponent<ChakraControl>();
  chakra.alpha = 0;
  return chakra;
}

const Color kChakraColors[7] = {{1, 0, 0, 1},    {1, 0.5f, 0, 1}, {1, 1, 0, 1},   {0, 1, 0, 1},
                                {0, 0.6f, 1, 1}, {0.3f, 0, 1, 1}, {0.8f, 0, 1, 1}};

}  // namespace

void buildPortalScene(World& w) {
  Assets a{engine::createQuadMesh(w, 1, 1),
           engine::createQuadMesh(w, 0.25f, 0.25f),
           engine::createCubeMesh(w),
           engine::createSphereMesh(w),
           makeMaterial(w, "Mindful/Particles", Color::white(), "Particles"),
           makeMaterial(w, "Mindful/Laser", {0.5f, 0.8f, 1, 1}, "Laser"),
           makeMaterial(w, "Mindful/Lit", {0.8f, 0.8f, 0.85f, 1}, "Room"),
           makeMaterial(w, "Mindful/Lit", {0.9f, 0.9f, 0.95f, 1}, "Ceiling"),
           makeMaterial(w, "Mindful/Lit", {0.55f, 0.4f, 0.3f, 1}, "Furniture"),
           makeMaterial(w, "Mindful/Lit", {0.3f, 1, 0.6f, 1}, "Creature"),
           makeMaterial(w, "Luminarch/Portals/PortalSurface", Color::white(), "PortalSurface")};

  w.createObject("StartUp").addComponent<DisableLogs>();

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

  // The chakra markers and the comets that follow the open portal.
  std::vector<Ref<ChakraControl>> chakras;
  for (int i = 0; i < 7; ++i) chakras.emplace_back(makeChakra(w, a, i, kChakraColors[i]));
  SceneObject& comets = makeParticles(w, "Comets", nullptr, a.particles, {1, 0.9f, 0.6f, 1}, 40);

  // The visiting creature, switched on when the portal opens, with its seven chakra lights.
  SceneObject& gizmo = w.createObject("TargetGizmo");
  SceneObject& alien = makeShape(w, "alien", nullptr, a.sphere, a.creature);
  alien.transform().setLocalScale(Vector3::one() * 0.3f);
  for (int i = 0; i < 7; ++i) {
    SceneObject& light = makeParticles(w, "AlienChakra " + std::to_string(i + 1),
                                       &alien.transform(), a.particles, kChakraColors[i], 10);
    light.setActive(false);
  }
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

  // The portal controller, with its sound.
  SceneObject& managerObject = w.createObject("PortalManager");
  auto& sound = managerObject.addComponent<engine::AudioSource>();
  sound.setClip(makeTone(w, "Hum", 110, 4));
  sound.setLoop(true);
  sound.setPlayOnAwake(true);
  sound.setVolume(0);
  auto& manager = managerObject.addComponent<PortalManager>();
  manager.Camera = head.transform();
  manager.left = leftHand.transform();
  manager.right = rightHand.transform();
  manager.LeftHand = leftHand;
  manager.RightHand = rightHand;
  manager.PS = surface;
  manager.AS = sound;
  manager.Comets = comets;
  manager.Chakras = chakras;
  manager.endClip = makeTone(w, "Closing", 523, 3);
  manager.alien = alien;

  // The default user of the simulated headset for this scene.
  loadDefaultUser(w, "portal_visit.json");

  auto& reporter = w.createObject("VisitReporter").addComponent<VisitReporter>();
  reporter.manager = manager;
  reporter.surface = surface;
  reporter.alien = alien;
  reporter.creature = creature;
  reporter.chakras = chakras;
  reporter.loader = loader;
  reporter.closingSound = sound;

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
