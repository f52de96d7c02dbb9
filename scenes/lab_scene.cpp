#include "scenes/lab_scene.h"

#include <algorithm>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "portal/clone_renderer.h"
#include "portal/examples/portal_example_camera_controller.h"
#include "portal/examples/portal_gun_example.h"
#include "portal/examples/ray_casting_example.h"
#include "portal/examples/sphere_gun.h"
#include "portal/portal.h"
#include "portal/portal_affector_sphere.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/portal_transporter.h"
#include "portal/portal_util_follow_transform.h"
#include "portal/portalable_object.h"
#include "portal/straighten_tracking_space.h"
#include "portal/transporter_event_filter.h"
#include "scenes/lab_reporter.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "xr/head_pose_driver.h"
#include "xr/runtime.h"
#include "xr/sim/simulated_headset.h"

namespace scenes {

using engine::Color;
using engine::Layers;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using engine::World;
namespace portals = Quendal::Luminarch;

namespace {

// The default user's timeline ends here; the run with it.
constexpr double kTimelineEnd = 20.5;

// Turns the engine log off (the portal renderer logs every view it finds; the lab's own lines
// go to the run's timeline) and brings the headset up when the scene is made. In a window, where
// the keyboard and the mouse are the user, the example camera controller moves and turns the
// camera instead of the simulated head, so the two do not both follow the same keys.
class LabStartUp : public engine::Component {
 public:
  Ref<xr::HeadPoseDriver> headDriver;

 protected:
  void awake() override {
    world().logger().setEnabled(false);
    if (xr::GeneralSettings* settings = world().service<xr::Runtime>().generalSettings()) {
      settings->manager().initializeLoaderSync();
      settings->manager().startSubsystems();
    }
  }
  void start() override {
    const auto* headset = world().findService<xr::SimulatedHeadset>();
    if (headset != nullptr && headset->mode() == xr::SimulatedHeadset::Mode::KeyboardMouse &&
        headDriver) {
      headDriver->setEnabled(false);
    }
  }
  void onDestroy() override {
    xr::Runtime* runtime = world().findService<xr::Runtime>();
    xr::GeneralSettings* settings = runtime ? runtime->generalSettings() : nullptr;
    if (settings && settings->manager().activeLoader()) {
      settings->manager().stopSubsystems();
      settings->manager().deinitializeLoader();
    }
  }
};

// A light by a portal that flares up when a ball arrives through it and fades again.
class ArrivalFlash : public engine::Component {
 public:
  Ref<engine::Light> light;
  float peak = 2.5f;

  void flash() {
    if (light) light->setIntensity(peak);
  }

 protected:
  void update() override {
    if (engine::Light* l = light.get()) {
      l->setIntensity(l->intensity() * (1.0f - std::min(1.0f, 3.0f * world().time().deltaTime())));
    }
  }
};

struct Assets {
  engine::Mesh& cube;
  engine::Mesh& sphere;
  engine::Mesh& portalQuad;  // 1.4 × 2.2 m, its bottom edge on the floor
  engine::Material& portalSurface;
};

struct LabPortal {
  portals::Portal* portal = nullptr;
  portals::PortalSurface* surface = nullptr;
  portals::PortalTransporter* transporter = nullptr;
};

SceneObject& box(World& w, const std::string& name, const Vector3& at, const Vector3& size,
                 engine::Material& material, engine::Mesh& cube) {
  SceneObject& o = makeShape(w, name, nullptr, cube, material);
  o.setLayer(Layers::kDefault);
  o.transform().setPosition(at);
  o.transform().setLocalScale(size);
  o.addComponent<engine::BoxCollider>();
  return o;
}

// A portal standing on a wall's face: its surface 1 cm out, a thin collider for rays that follow
// portals, and its transporter, whose trigger reaches a metre into the room, with an event
// filter that flashes a light when a ball arrives.
LabPortal makePortal(World& w, Assets& a, const std::string& letter, const Vector3& at,
                     const Quaternion& turn, engine::BoxCollider& wall) {
  LabPortal out;
  SceneObject& o = w.createObject("Portal" + letter);
  o.setLayer(Layers::kPortal);
  o.transform().setPositionAndRotation(at, turn);
  auto& rayTarget = o.addComponent<engine::BoxCollider>();
  rayTarget.setSize({1.4f, 2.2f, 0.02f});
  rayTarget.setCenter({0, 0, -0.01f});
  rayTarget.setIsTrigger(true);
  out.portal = &o.addComponent<portals::Portal>();
  out.portal->wallCollider = wall;

  SceneObject& surfaceObject =
      makeShape(w, "Portal" + letter + " Surface", &o.transform(), a.portalQuad, a.portalSurface);
  surfaceObject.transform().setLocalPosition({0, 0, -0.01f});
  out.surface = &surfaceObject.addComponent<portals::PortalSurface>();
  out.surface->Material = a.portalSurface;
  out.surface->maxRenderingDistance = 30;

  SceneObject& t = w.createObject("Transporter" + letter, &o.transform());
  t.setLayer(Layers::kIgnoreRaycast);
  auto& volume = t.addComponent<engine::BoxCollider>();
  volume.setSize({1.4f, 2.2f, 1.2f});
  volume.setCenter({0, 0, -0.45f});
  t.addComponent<engine::Rigidbody>().setIsKinematic(true);
  out.transporter = &t.addComponent<portals::PortalTransporter>();
  auto& filter = t.addComponent<portals::TransporterEventFilter>();
  filter.NameFilter = "Ball";

  SceneObject& glow = w.createObject("ArrivalLight" + letter, &o.transform());
  glow.transform().setLocalPosition({0, 0.9f, -0.6f});
  auto& light = glow.addComponent<engine::Light>();
  light.setType(engine::LightType::Point);
  light.setColor({0.6f, 0.9f, 1, 1});
  light.setRange(3);
  light.setIntensity(0);
  auto& flash = glow.addComponent<ArrivalFlash>();
  flash.light = light;
  filter.OnObjectTransportedToHere.addListener(
      [target = Ref<ArrivalFlash>(flash)](portals::PortalableObject*) {
        if (ArrivalFlash* f = target.get()) f->flash();
      });
  return out;
}

// A ball that can pass through portals, shown on both sides while it does.
SceneObject& makeBall(World& w, Assets& a, SceneObject& ball, float radius, Color color) {
  SceneObject& shape = makeShape(w, "Shape", &ball.transform(), a.sphere,
                                 makeMaterial(w, "Mindful/Lit", color, ball.name()));
  shape.transform().setLocalScale(Vector3::one() * (2 * radius));
  ball.setLayer(Layers::kSphere);
  ball.addComponent<engine::SphereCollider>().setRadius(radius);
  auto& body = ball.addComponent<engine::Rigidbody>();
  body.setAngularDrag(0.02f);
  ball.addComponent<portals::PortalableObject>();
  ball.addComponent<portals::CloneRenderer>();
  return ball;
}

}  // namespace

void buildLabScene(World& w) {
  Assets a{engine::createCubeMesh(w), engine::createSphereMesh(w),
           engine::createQuadMesh(w, 1.4f, 2.2f),
           makeMaterial(w, "Luminarch/Portals/PortalSurface", Color::white(), "LabPortal")};
  engine::Material& floorMaterial =
      makeMaterial(w, "Mindful/Lit", {0.55f, 0.55f, 0.6f, 1}, "LabFloor");

  // Light and sky.
  w.service<engine::RenderSettings>().setSkybox(
      makeMaterial(w, "Mindful/Skybox", Color::white(), "LabSky"));
  auto& settings = w.service<engine::RenderSettings>();
  settings.setAmbientLight({0.45f, 0.45f, 0.5f, 1});
  auto& sun = w.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(Quaternion::euler(40, 60, 0));
  sun.setIntensity(0.8f);
  auto& roomLight = w.createObject("RoomLight").addComponent<engine::Light>();
  roomLight.setType(engine::LightType::Point);
  roomLight.transform().setPosition({0, 2.8f, 0});
  roomLight.setRange(12);
  roomLight.setIntensity(0.6f);

  // An 8 × 8 m room without a ceiling: floor and four walls, each its own colour.
  box(w, "Floor", {0, -0.1f, 0}, {8.4f, 0.2f, 8.4f}, floorMaterial, a.cube);
  auto* west = box(w, "WestWall", {-4.1f, 1.5f, 0}, {0.2f, 3, 8.4f},
                   makeMaterial(w, "Mindful/Lit", {0.85f, 0.75f, 0.55f, 1}, "West"), a.cube)
                   .getComponent<engine::BoxCollider>();
  auto* east = box(w, "EastWall", {4.1f, 1.5f, 0}, {0.2f, 3, 8.4f},
                   makeMaterial(w, "Mindful/Lit", {0.55f, 0.7f, 0.85f, 1}, "East"), a.cube)
                   .getComponent<engine::BoxCollider>();
  box(w, "NorthWall", {0, 1.5f, 4.1f}, {8.4f, 3, 0.2f},
      makeMaterial(w, "Mindful/Lit", {0.7f, 0.85f, 0.6f, 1}, "North"), a.cube);
  box(w, "SouthWall", {0, 1.5f, -4.1f}, {8.4f, 3, 0.2f},
      makeMaterial(w, "Mindful/Lit", {0.85f, 0.6f, 0.7f, 1}, "South"), a.cube);

  // The pair: A on the west wall facing into the room, B opposite on the east wall. Through it
  // headings stay as they are: what goes west into A comes west out of B.
  LabPortal portalA = makePortal(w, a, "A", {-4, 1.1f, 0}, Quaternion::euler(0, -90, 0), *west);
  LabPortal portalB = makePortal(w, a, "B", {4, 1.1f, 0}, Quaternion::euler(0, 90, 0), *east);
  portalA.portal->OtherPortal = portalB.portal;
  portalB.portal->OtherPortal = portalA.portal;
  // In front of B, off the walks' line, seen through A from the room.
  engine::Transform& beacon =
      makeShape(w, "Beacon", nullptr, a.cube,
                makeMaterial(w, "Mindful/Unlit", {0.1f, 0.9f, 0.3f, 1}, "Beacon"))
          .transform();
  beacon.setPositionAndRotation({3.3f, 1.5f, -0.5f}, Quaternion::euler(0, 45, 0));
  beacon.setLocalScale(Vector3::one() * 0.3f);

  auto& portalRenderer = w.createObject("PortalRenderer").addComponent<portals::PortalRenderer>();
  portalRenderer.Portals = {Ref<portals::Portal>(*portalA.portal),
                            Ref<portals::Portal>(*portalB.portal)};
  portalRenderer.recursions = 2;
  // Lit as in the room itself, so walking through changes nothing in what one sees.
  portalRenderer.disablePixelLights = false;

  // A ball that rolls through the pair by itself, round and round, lighting the surfaces it
  // nears, with a lamp that follows it.
  SceneObject& ball = w.createObject("Ball");
  makeBall(w, a, ball, 0.15f, {0.9f, 0.2f, 0.15f, 1});
  ball.transform().setPosition({1.5f, 0.15f, 0.4f});
  auto* ballBody = ball.getComponent<engine::Rigidbody>();
  ballBody->setVelocity({-2.5f, 0, 0});
  ballBody->setAngularVelocity({0, 0, 2.5f / 0.15f});  // rolling, not sliding
  ball.addComponent<portals::PortalAffectorSphere>();
  SceneObject& lamp = w.createObject("BallLamp");
  auto& lampLight = lamp.addComponent<engine::Light>();
  lampLight.setType(engine::LightType::Point);
  lampLight.setColor({1, 0.7f, 0.4f, 1});
  lampLight.setRange(2.5f);
  lampLight.setIntensity(1.5f);
  auto& follow = lamp.addComponent<portals::PortalUtil_FollowTransform>();
  follow.Target = ball;
  follow.FollowRotation = false;

  // What the sphere gun fires.
  SceneObject& bullet = w.createTemplate("Bullet");
  makeBall(w, a, bullet, 0.1f, {0.2f, 0.4f, 0.95f, 1});

  // The rig: the tracking space straightened after tilted trips, the head camera that carries
  // the whole rig through portals, the camera controller and both guns.
  SceneObject& rig = w.createObject("CameraRig");
  SceneObject& trackingSpace = w.createObject("TrackingSpace", &rig.transform());
  trackingSpace.addComponent<portals::StraightenTrackingSpace>();
  SceneObject& head = w.createObject("CenterEyeAnchor", &trackingSpace.transform());
  head.setTag("MainCamera");
  auto& camera = head.addComponent<engine::Camera>();
  camera.setNearClipPlane(0.1f);
  camera.setClearFlags(engine::CameraClearFlags::Skybox);
  auto& headDriver = head.addComponent<xr::HeadPoseDriver>();
  auto& headVolume = head.addComponent<engine::SphereCollider>();
  headVolume.setRadius(0.1f);
  headVolume.setIsTrigger(true);  // balls fly through the user
  auto& headPortalable = head.addComponent<portals::PortalableObject>();
  headPortalable.TransformToPortal = rig.transform();
  headPortalable.IsMasterPortalableObject = true;

  auto& controller = head.addComponent<portals::PortalExampleCameraController>();
  controller.lookTarget = head.transform();
  controller.moveTarget = rig.transform();
  controller.xrControllerAction.addBinding("<XRController>{LeftHand}/primary2DAxis");
  controller.xrControllerAction.addBinding(
      "2DVector(up=<Keyboard>/w,down=<Keyboard>/s,left=<Keyboard>/a,right=<Keyboard>/d)");
  controller.moveAction.addBinding("2DVector(up=<Keyboard>/r,down=<Keyboard>/f)");
  controller.rotateAction.addBinding("<Mouse>/delta");
  controller.toggleMouseLookAction.addBinding("<Mouse>/middleButton");
  controller.toggleMouseLookAction.addBinding("<Keyboard>/m");

  auto& sphereGun = head.addComponent<portals::SphereGun>();
  sphereGun.Prefab = bullet;
  sphereGun.force = 8;

  auto& gun = head.addComponent<portals::PortalGunExample>();
  gun.portal1 = portalA.portal;
  gun.portal2 = portalB.portal;
  gun.layerMask = engine::layerBit(Layers::kDefault);
  gun.alignWithViewDirectionOnHorizontalSurfaces = true;
  SceneObject& flashObject = w.createObject("GunFlash", &head.transform());
  flashObject.transform().setLocalPosition({0, 0, 0.3f});
  auto& gunFlash = flashObject.addComponent<engine::Light>();
  gunFlash.setType(engine::LightType::Point);
  gunFlash.setColor({0.8f, 0.9f, 1, 1});
  gunFlash.setRange(4);
  gunFlash.setIntensity(0);
  gunFlash.setEnabled(false);
  gun.light = gunFlash;

  // A pointer on a post whose ray goes through the pair, drawn segment by segment, and tints
  // the portal it enters.
  engine::Transform& post = makeShape(w, "PointerPost", nullptr, a.cube, floorMaterial).transform();
  post.setPosition({-2, 0.45f, -3.5f});
  post.setLocalScale({0.08f, 0.9f, 0.08f});
  SceneObject& pointer = w.createObject("RayPointer");
  pointer.transform().setPosition({-2, 1.0f, -3.5f});
  pointer.transform().lookAt(Vector3{-3.99f, 1.1f, 0});
  SceneObject& line = w.createObject("RayLine", &pointer.transform());
  auto& lineRenderer = line.addComponent<engine::LineRenderer>();
  lineRenderer.setWidth(0.015f);
  lineRenderer.setUseWorldSpace(true);
  lineRenderer.setSharedMaterial(makeMaterial(w, "Mindful/Unlit", {0.3f, 1, 1, 1}, "RayLine"));
  auto& ray = pointer.addComponent<portals::RayCastingExample>();
  ray.ForwardGO = pointer.transform();
  ray.LineRendererPrefab = lineRenderer;
  ray.layerMask = engine::layerBit(Layers::kDefault) | engine::layerBit(Layers::kPortal) |
                  engine::layerBit(Layers::kSphere);
  ray.maxDistance = 20;
  ray.ChangeColorOfPortalOnHit = true;
  ray.ColorToChangePortalTo = {0.8f, 1, 1, 1};

  SceneObject& startUp = w.createObject("StartUp");
  startUp.addComponent<LabStartUp>().headDriver = headDriver;

  loadDefaultUser(w, "lab.json");
  w.service<RunReport>().naturalSeconds = kTimelineEnd + 0.5;

  auto& reporter = w.createObject("LabReporter").addComponent<LabReporter>();
  reporter.transporters = {Ref<portals::PortalTransporter>(*portalA.transporter),
                           Ref<portals::PortalTransporter>(*portalB.transporter)};
  reporter.portals = {Ref<portals::Portal>(*portalA.portal), Ref<portals::Portal>(*portalB.portal)};
  reporter.ball = *ballBody;
  reporter.endsAt = kTimelineEnd;
}

}  // namespace scenes
