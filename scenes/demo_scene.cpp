#include "scenes/demo_scene.h"

#include <string>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "exercises/demo/demo_shaders.h"
#include "exercises/demo/player_controls.h"
#include "exercises/demo/portal.h"
#include "exercises/demo/portal_gun.h"
#include "exercises/demo/teleporter.h"
#include "scenes/demo_reporter.h"
#include "scenes/headset_start.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"

namespace scenes {

using engine::Color;
using engine::Layers;
using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using engine::World;

namespace {

constexpr int kWallLayer = PortalGun::kPortalWallLayer;
constexpr float kRoomHalfWidth = 4;
// High enough for a full jump: the player rises 8^2 / (2 x 20) = 1.6 m.
constexpr float kRoomHeight = 4;
constexpr float kWallThickness = 0.1f;
constexpr float kDoorHalfWidth = 1;
constexpr float kDoorHeight = 2.4f;
// The portal surfaces sit on this layer, which the view cameras leave out: a view camera never
// draws the surface that shows its own image.
constexpr int kSurfaceLayer = Layers::kTransparentFX;

struct Room {
  const char* name;
  float zMin, zMax;
  Color walls;
  Color floor;
  bool doorSouth, doorNorth;
};

const Room kRooms[] = {
    {"Hall", -4, 4, {0.92f, 0.58f, 0.32f, 1}, {0.45f, 0.32f, 0.22f, 1}, false, true},
    {"Gallery", 4, 12, {0.38f, 0.58f, 0.92f, 1}, {0.22f, 0.28f, 0.42f, 1}, true, true},
    {"Chamber", 12, 20, {0.38f, 0.82f, 0.42f, 1}, {0.2f, 0.36f, 0.22f, 1}, true, false},
};

struct Assets {
  engine::Mesh& cube;
  engine::Mesh& sphere;
  engine::Mesh& surface;
};

// A box of the given centre and size with a collider, on `layer`.
SceneObject& block(World& w, Assets& a, const std::string& name, Transform& parent, Vector3 centre,
                   Vector3 size, engine::Material& material, int layer) {
  SceneObject& o = makeShape(w, name, &parent, a.cube, material);
  o.transform().setPosition(centre);
  o.transform().setLocalScale(size);
  o.addComponent<engine::BoxCollider>();
  o.setLayer(layer);
  return o;
}

// A wall across x at z (the room on the side `inward` points to), with or without the doorway.
void crossWall(World& w, Assets& a, Transform& room, const std::string& name, float z, bool door,
               engine::Material& m) {
  const float h = kRoomHeight;
  if (!door) {
    block(w, a, name, room, {0, h / 2, z}, {2 * kRoomHalfWidth, h, kWallThickness}, m, kWallLayer);
    return;
  }
  const float side = kRoomHalfWidth - kDoorHalfWidth;
  const float sideCentre = kDoorHalfWidth + side / 2;
  block(w, a, name + " West", room, {-sideCentre, h / 2, z}, {side, h, kWallThickness}, m,
        kWallLayer);
  block(w, a, name + " East", room, {sideCentre, h / 2, z}, {side, h, kWallThickness}, m,
        kWallLayer);
  block(w, a, name + " Lintel", room, {0, (h + kDoorHeight) / 2, z},
        {2 * kDoorHalfWidth, h - kDoorHeight, kWallThickness}, m, kWallLayer);
}

void makeRoom(World& w, Assets& a, const Room& r) {
  SceneObject& room = w.createObject(r.name);
  Transform& t = room.transform();
  engine::Material& walls = makeMaterial(w, "Mindful/Lit", r.walls, std::string(r.name) + " Walls");
  engine::Material& floor = makeMaterial(w, "Mindful/Lit", r.floor, std::string(r.name) + " Floor");
  engine::Material& ceiling =
      makeMaterial(w, "Mindful/Lit", {0.9f, 0.9f, 0.88f, 1}, std::string(r.name) + " Ceiling");
  const float depth = r.zMax - r.zMin;
  const float mid = (r.zMin + r.zMax) / 2;
  const float wx = 2 * kRoomHalfWidth;
  // Floors and ceilings take no portals.
  block(w, a, "Floor", t, {0, -0.1f, mid}, {wx, 0.2f, depth}, floor, Layers::kDefault);
  block(w, a, "Ceiling", t, {0, kRoomHeight + 0.1f, mid}, {wx, 0.2f, depth}, ceiling,
        Layers::kDefault);
  const float half = kWallThickness / 2;
  crossWall(w, a, t, "South Wall", r.zMin + half, r.doorSouth, walls);
  crossWall(w, a, t, "North Wall", r.zMax - half, r.doorNorth, walls);
  block(w, a, "West Wall", t, {-kRoomHalfWidth + half, kRoomHeight / 2, mid},
        {kWallThickness, kRoomHeight, depth}, walls, kWallLayer);
  block(w, a, "East Wall", t, {kRoomHalfWidth - half, kRoomHeight / 2, mid},
        {kWallThickness, kRoomHeight, depth}, walls, kWallLayer);
  auto& lamp = w.createObject("Lamp", &t).addComponent<engine::Light>();
  lamp.setType(engine::LightType::Point);
  lamp.transform().setPosition({0, kRoomHeight - 0.4f, mid});
  lamp.setRange(9);
  lamp.setIntensity(0.8f);
}

// One portal: its surface (facing out of the wall, along the portal's +z), a frame in its colour,
// its view camera and its teleporter. It waits at `parked` until the gun places it.
Portal& makePortal(World& w, Assets& a, const std::string& name, Color color, Vector3 parked,
                   const engine::Camera& mainCamera) {
  SceneObject& o = w.createObject(name + " Portal");
  o.transform().setPosition(parked);
  auto& portal = o.addComponent<Portal>();

  // Each portal has its own material: the portal puts its view texture into it.
  engine::Material& view = w.createAsset<engine::Material>(&demo::portalViewShader(w));
  view.setName(name + " Portal View");
  SceneObject& surface = makeShape(w, "Surface", &o.transform(), a.surface, view);
  surface.transform().setLocalRotation(Quaternion::euler(0, 180, 0));  // the quad faces -z
  surface.setLayer(kSurfaceLayer);

  engine::Material& rim = makeMaterial(w, "Mindful/Unlit", color, name + " Portal Frame");
  const float hw = 0.7f, hh = 1.1f, bar = 0.08f;
  const struct {
    Vector3 at, size;
  } bars[] = {{{-hw - bar / 2, 0, 0}, {bar, 2 * hh + 2 * bar, bar}},
              {{hw + bar / 2, 0, 0}, {bar, 2 * hh + 2 * bar, bar}},
              {{0, hh + bar / 2, 0}, {2 * hw, bar, bar}},
              {{0, -hh - bar / 2, 0}, {2 * hw, bar, bar}}};
  for (const auto& b : bars) {
    SceneObject& piece = makeShape(w, "Frame", &o.transform(), a.cube, rim);
    piece.transform().setLocalPosition(b.at);
    piece.transform().setLocalScale(b.size);
  }

  SceneObject& viewObject = w.createObject("View", &o.transform());
  auto& camera = viewObject.addComponent<engine::Camera>();
  camera.setDepth(-1);  // before the main camera, which shows its image
  camera.setFieldOfView(mainCamera.fieldOfView());
  camera.setAspect(mainCamera.aspect());
  camera.setFarClipPlane(mainCamera.farClipPlane());
  camera.setCullingMask(engine::kAllLayers & ~engine::layerBit(kSurfaceLayer));
  camera.setClearFlags(engine::CameraClearFlags::SolidColor);
  camera.setBackgroundColor({0.05f, 0.05f, 0.08f, 1});
  portal.PortalView = camera;

  // Reaches from the wall (its back, 0.6 m behind the portal) as far again into the room.
  SceneObject& trigger = w.createObject("Teleporter", &o.transform());
  auto& box = trigger.addComponent<engine::BoxCollider>();
  box.setIsTrigger(true);
  box.setSize({2 * hw, 2 * hh, 2 * PortalGun::kWallOffset});
  trigger.addComponent<Teleporter>();
  return portal;
}

}  // namespace

void buildDemoScene(World& w) {
  Assets a{engine::createCubeMesh(w), engine::createSphereMesh(w),
           engine::createQuadMesh(w, 1.4f, 2.2f)};

  w.createObject("StartUp").addComponent<HeadsetStartUp>();
  auto& sun = w.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(Quaternion::euler(60, 30, 0));
  sun.setIntensity(0.6f);
  w.service<engine::RenderSettings>().setAmbientLight({0.35f, 0.35f, 0.38f, 1});

  for (const Room& r : kRooms) makeRoom(w, a, r);
  // Something to recognise each room by, off the axis the doorways line up on.
  const struct {
    const char* name;
    Vector3 at;
    float size;
    bool sphere;
    Color color;
  } props[] = {{"Crate", {2.2f, 0.5f, -1.5f}, 1, false, {0.75f, 0.15f, 0.12f, 1}},
               {"Pillar", {-2.4f, 1.5f, 8}, 0.8f, false, {0.95f, 0.95f, 0.95f, 1}},
               {"Golden Orb", {2.2f, 1.2f, 15.5f}, 1.4f, true, {1, 0.82f, 0.15f, 1}}};
  for (const auto& p : props) {
    engine::Material& m = makeMaterial(w, "Mindful/Lit", p.color, p.name);
    SceneObject& o = makeShape(w, p.name, nullptr, p.sphere ? a.sphere : a.cube, m);
    o.transform().setPosition(p.at);
    if (p.sphere) {
      o.transform().setLocalScale(Vector3::one() * p.size);
      o.addComponent<engine::SphereCollider>();
    } else {
      const bool pillar = std::string(p.name) == "Pillar";
      o.transform().setLocalScale(pillar ? Vector3{p.size, kRoomHeight, p.size}
                                         : Vector3::one() * p.size);
      o.addComponent<engine::BoxCollider>();
    }
  }

  // The player: the controller's capsule stands on the floor, the camera at eye height.
  SceneObject& player = w.createObject("Player");
  player.setLayer(Teleporter::kOutsideLayer);
  player.transform().setPosition({0, 1.08f, -2});
  auto& controller = player.addComponent<engine::CharacterController>();
  controller.setRadius(0.4f);
  controller.setHeight(2);
  SceneObject& head = w.createObject("Main Camera", &player.transform());
  head.setTag("MainCamera");
  head.transform().setLocalPosition({0, 0.6f, 0});
  auto& camera = head.addComponent<engine::Camera>();
  camera.setNearClipPlane(0.05f);
  camera.setClearFlags(engine::CameraClearFlags::SolidColor);
  camera.setBackgroundColor({0.05f, 0.05f, 0.08f, 1});
  auto& controls = player.addComponent<PlayerControls>();

  Portal& red = makePortal(w, a, "Red", {0.95f, 0.2f, 0.15f, 1}, {-30, -50, 0}, camera);
  Portal& blue = makePortal(w, a, "Blue", {0.15f, 0.45f, 1, 1}, {30, -50, 0}, camera);
  red.Other = blue;
  blue.Other = red;
  auto* redTeleporter = red.getComponentInChildren<Teleporter>();
  auto* blueTeleporter = blue.getComponentInChildren<Teleporter>();
  redTeleporter->Other = *blueTeleporter;
  blueTeleporter->Other = *redTeleporter;

  auto& gun = player.addComponent<PortalGun>();
  gun.Red = red;
  gun.Blue = blue;

  // Inside a teleporter the player passes through the walls portals stand on.
  w.service<engine::Physics>().ignoreLayerCollision(Teleporter::kInsideLayer, kWallLayer);

  loadDefaultUser(w, "demo.json");

  auto& reporter = w.createObject("Demo Reporter").addComponent<DemoReporter>();
  reporter.player = controls;
  reporter.red = red;
  reporter.blue = blue;
  w.service<RunReport>().naturalSeconds = 15;
}

}  // namespace scenes
