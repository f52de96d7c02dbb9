/*
 * Builds a room in which many small effects run side by side, then a reporter that watches some of
 * them. Local helpers cover the repeated work of materials, shapes, canvases, text and hands; the
 * builder places each exhibit and connects the components by reference. Two image paths feed the
 * scene: an overhead camera renders the brushes into a texture for the floor's paint, and a ripple
 * material updates a texture that the puddle shows. A separate layer hides the brushes from the
 * user. Objects are created before whatever refers to them, so the reporter comes last.
 */
#include "scenes/showcase_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/custom_render_texture.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "exercises/demo/align_to_camera.h"
#include "exercises/demo/animate_text.h"
#include "exercises/demo/asteroids.h"
#include "exercises/demo/camera_effect.h"
#include "exercises/demo/color_picker_material.h"
#include "exercises/demo/custom_rt_rain_update.h"
#include "exercises/demo/effect_shaders.h"
#include "exercises/demo/faceto.h"
#include "exercises/demo/follow.h"
#include "exercises/demo/follow_pos.h"
#include "exercises/demo/hold_y.h"
#include "exercises/demo/material_switch.h"
#include "exercises/demo/no_down.h"
#include "exercises/demo/omni_decal_movement.h"
#include "exercises/demo/particle_attractor_bhv.h"
#include "exercises/demo/random_appaance.h"
#include "exercises/demo/rotate.h"
#include "exercises/demo/rotatory.h"
#include "exercises/demo/set_interactive_watercolor_shader_effects.h"
#include "exercises/demo/translate_position.h"
#include "exercises/demo/volume_by_distance.h"
#include "exercises/demo/vr_follower.h"
#include "scenes/headset_start.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/showcase_reporter.h"
#include "scenes/simulated_keys.h"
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

// The eyes' height: recentring (the level-keeping component does it) puts the tracked head at
// the tracking space's origin, so the tracking space stands at eye level.
constexpr float kEyeLevel = 1.7f;
// What the watercolour camera sees; hidden from the user's camera.
constexpr int kBrushLayer = engine::Layers::kRoom;
const Quaternion kFacingUp = Quaternion::euler(90, 0, 0);  // a quad's front turned to the sky

// Meshes and the particle material that many exhibits share. It holds references only, lives for
// the length of the build and owns nothing.
struct Assets {
  engine::Mesh& quad;
  engine::Mesh& cube;
  engine::Mesh& sphere;
  engine::Material& particles;
};

// Lit and drawn with the opaque geometry, so the depth-and-normals pass sees it.
engine::Material& solid(World& w, Color color, const std::string& name) {
  engine::Material& m = makeMaterial(w, "Mindful/Lit", color, name);
  m.setRenderQueue(engine::renderQueue::kGeometry);
  return m;
}

// Adds a layer and a placement to makeShape. The position is local under a parent and in world
// space without one, while the scale is local in both cases, so a scaled parent also scales the
// child.
SceneObject& shape(World& w, const std::string& name, Transform* parent, engine::Mesh& mesh,
                   engine::Material& m, Vector3 at, Vector3 scale, int layer = 0) {
  SceneObject& o = makeShape(w, name, parent, mesh, m);
  o.setLayer(layer);
  if (parent) {
    o.transform().setLocalPosition(at);
  } else {
    o.transform().setPosition(at);
  }
  o.transform().setLocalScale(scale);
  return o;
}

// A world-space canvas of `size` canvas units at 1 cm each.
engine::Canvas& canvas(World& w, const std::string& name, Transform* parent, engine::Vector2 size) {
  SceneObject& o = w.createObject(name, parent);
  o.transform().setLocalScale(Vector3::one() * 0.01f);
  // The size is in canvas units, so with the 0.01 scale {60, 26} comes out as a panel of 0.6 by
  // 0.26 m. Font sizes are in the same units.
  o.addComponent<engine::RectTransform>().setSizeDelta(size);
  auto& c = o.addComponent<engine::Canvas>();
  c.setRenderMode(engine::RenderMode::WorldSpace);
  return c;
}

engine::UiText& text(World& w, const std::string& name, Transform& parent, const std::string& s,
                     float size, Color color) {
  SceneObject& o = w.createObject(name, &parent);
  // Stretched over its parent, so the text is centred in the whole canvas whatever size that has.
  o.addComponent<engine::RectTransform>().stretch();
  auto& t = o.addComponent<engine::UiText>();
  t.setText(s);
  t.setFontSize(size);
  t.setColor(color);
  t.setAlignment(engine::TextAnchor::MiddleCenter);
  return t;
}

// Hue across, brightness up: what the colour picker shows and samples.
engine::Texture2D& pickerTexture(World& w) {
  constexpr int kSide = 256;
  auto& t = w.createAsset<engine::Texture2D>(kSide, kSide);
  t.setName("Colour Picker");
  t.setWrapMode(engine::TextureWrapMode::Clamp);
  for (int y = 0; y < kSide; ++y) {
    // Divided by 255, so the bottom row is exactly black and the top row reaches full brightness.
    const float value = static_cast<float>(y) / (kSide - 1);
    for (int x = 0; x < kSide; ++x) {
      // Divided by 256 and not 255, so h stays below 6 and the last column does not repeat the red
      // of the first.
      const float h = 6.0f * static_cast<float>(x) / kSide;
      // One colour channel as a clamped triangle wave over the six sectors of hue. At x = 0, h is
      // 0 and the offsets 0, 4 and 2 give 1, 0, 0, which is red; at x = 128, h is 3 and they give
      // 0, 1, 1, which is cyan.
      const auto ramp = [h](float offset) {
        return engine::mathf::clamp01(std::fabs(std::fmod(h + offset, 6.0f) - 3.0f) - 1.0f);
      };
      t.setPixel(x, y, {ramp(0) * value, ramp(4) * value, ramp(2) * value, 1});
    }
  }
  // Once, after all 65536 pixels are set, rather than for each of them.
  t.apply();
  return t;
}

// A tracked hand with its palm, a brush that paints the watercolour floor below it.
SceneObject& makeHand(World& w, Assets& a, Transform& trackingSpace, xr::HandType type,
                      engine::Material& palm, Color brush) {
  const bool left = type == xr::HandType::Left;
  SceneObject& anchor = w.createObject(left ? "LeftHandAnchor" : "RightHandAnchor", &trackingSpace);
  anchor.addComponent<xr::Hand>().handType = type;
  // The palm stays on layer 0 for the user to see. The brush is a larger sphere at the same spot
  // on the brush layer, so the painted trail is wider than the hand looks.
  shape(w, "Palm", &anchor.transform(), a.sphere, palm, {}, Vector3::one() * 0.08f);
  shape(w, "Brush", &anchor.transform(), a.sphere, makeMaterial(w, "Mindful/Unlit", brush, "Brush"),
        {}, Vector3::one() * 0.35f, kBrushLayer);
  return anchor;
}

}  // namespace

void buildShowcaseScene(World& w) {
  // Comes first because materials further down look up the "Mindful/Effects/" shaders by name.
  registerEffectShaders(w);
  Assets a{engine::createQuadMesh(w, 1, 1), engine::createCubeMesh(w), engine::createSphereMesh(w),
           makeMaterial(w, "Mindful/Particles", Color::white(), "Particles")};
  // If the file does not load, an error is logged and the build goes on without the default user.
  loadDefaultUser(w, "showcase.json");
  w.createObject("HeadsetStart").addComponent<HeadsetStart>();

  auto& sun = w.createObject("Light").addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.transform().setRotation(Quaternion::euler(50, -30, 0));

  // Three skies; Q and E switch between them.
  std::vector<Ref<engine::Material>> skies;
  const struct {
    const char* name;
    Color tint;
  } skyTints[] = {{"Day Sky", {0.55f, 0.75f, 1, 1}},
                  {"Dusk Sky", {1, 0.55f, 0.4f, 1}},
                  {"Night Sky", {0.2f, 0.2f, 0.45f, 1}}};
  for (const auto& s : skyTints) {
    // The main colour is white for all three; they differ only in the shader's "_Tint" property.
    engine::Material& sky = makeMaterial(w, "Mindful/Skybox", Color::white(), s.name);
    sky.setColor("_Tint", s.tint);
    skies.emplace_back(sky);
  }
  // The sky shown at the start is the first entry of the list that the switch steps through, so
  // keep the two in the same order.
  w.service<engine::RenderSettings>().setSkybox(skies[0]);
  auto& skySwitch = w.createObject("SkySwitch").addComponent<MaterialSwitch>();
  skySwitch.materials = skies;

  // --- The user's rig: the head camera with its image effect, the hands, the trailing panel ---
  SceneObject& rig = w.createObject("CameraRig");
  SceneObject& trackingSpace = w.createObject("TrackingSpace", &rig.transform());
  trackingSpace.transform().setLocalPosition({0, kEyeLevel, 0});
  SceneObject& head = w.createObject("CenterEyeAnchor", &trackingSpace.transform());
  head.setTag("MainCamera");
  auto& camera = head.addComponent<engine::Camera>();
  camera.setNearClipPlane(0.1f);
  camera.setFarClipPlane(200);
  camera.setClearFlags(engine::CameraClearFlags::Skybox);
  // Every layer except the brushes', by clearing that one bit. Without it the user would see large
  // coloured spheres around both hands.
  camera.setCullingMask(engine::kAllLayers & ~engine::layerBit(kBrushLayer));
  head.addComponent<xr::HeadPoseDriver>();
  engine::Material& edges = w.createAsset<engine::Material>(
      w.service<engine::Shaders>().find("Mindful/Effects/DepthEdges"));
  edges.setName("Ink Edges");
  // The effect sits on the head camera's object and draws ink edges from depth, which is why the
  // solid materials are kept in the geometry queue.
  head.addComponent<CameraEffect>().mat = edges;
  engine::Material& palm = solid(w, {0.85f, 0.72f, 0.62f, 1}, "Palm");
  SceneObject& leftHand =
      makeHand(w, a, trackingSpace.transform(), xr::HandType::Left, palm, {1, 0.35f, 0.3f, 1});
  SceneObject& rightHand =
      makeHand(w, a, trackingSpace.transform(), xr::HandType::Right, palm, {0.3f, 0.5f, 1, 1});
  auto& pinchKeys = w.createObject("PinchKeys").addComponent<PinchKeys>();
  // Unchecked dereferences, valid because makeHand puts an xr::Hand on each anchor it returns.
  pinchKeys.left = *leftHand.getComponent<xr::Hand>();
  pinchKeys.right = *rightHand.getComponent<xr::Hand>();

  // The welcome panel trails a point before the eyes and fades out in its sixteenth second.
  SceneObject& panelAnchor = w.createObject("PanelAnchor", &head.transform());
  // A point 0.2 m below and 1.1 m before the eyes that moves rigidly with the head. The panel
  // itself is a root object and only chases this point, so it lags behind quick turns.
  panelAnchor.transform().setLocalPosition({0, -0.2f, 1.1f});
  engine::Canvas& panelCanvas = canvas(w, "WelcomePanel", nullptr, {60, 26});
  SceneObject& panel = panelCanvas.sceneObject();
  auto& panelGroup = panel.addComponent<engine::CanvasGroup>();
  SceneObject& panelBack = w.createObject("Background", &panel.transform());
  panelBack.addComponent<engine::RectTransform>().stretch();
  panelBack.addComponent<engine::UiImage>().setColor({0.1f, 0.15f, 0.25f, 0.85f});
  text(w, "Text", panel.transform(), "Welcome. Look around:\neverything here moves by itself.",
       3.2f, Color::white());
  auto& follower = panel.addComponent<VRFollower>();
  follower.T = panelAnchor.transform();
  follower.smooth = 0.08f;
  // Where the anchor is while the head is level at the tracking origin: 1.7 - 0.2 = 1.5 m high and
  // 1.1 m ahead. Starting the follower and the panel there spares the user a sweep in from the
  // world origin.
  follower.previousPos = {0, kEyeLevel - 0.2f, 1.1f};
  panel.transform().setPosition(follower.previousPos);

  // A title whose outline pulses.
  engine::Canvas& titleCanvas = canvas(w, "Title", nullptr, {170, 30});
  // At 1 cm a unit the title is 1.7 by 0.3 m, above eye level and behind the nearer exhibits.
  titleCanvas.transform().setPosition({0, 2.55f, 3.4f});
  engine::UiText& title =
      text(w, "TitleText", titleCanvas.transform(), "Effects & utilities", 20, {1, 0.95f, 0.8f, 1});
  title.setOutlineColor({0.85f, 0.25f, 0.1f, 1});
  // From no outline to the widest and back, once a second.
  auto& pulse = title.sceneObject().addComponent<AnimateText>();
  pulse.speed = 2.0f;
  pulse.range = 1.0f;

  // The floor: watercolour paper, painted where the brushes pass below the camera above.
  engine::Material& paper = w.createAsset<engine::Material>(
      w.service<engine::Shaders>().find("Mindful/Effects/WatercolorGround"));
  paper.setName("Watercolour Paper");
  // Centred half its thickness below zero, so the walking surface is y = 0. It reaches from -6 to
  // 6 in x and from -4 to 8 in z, further than the painting camera sees.
  SceneObject& floor = shape(w, "Floor", nullptr, a.cube, paper, {0, -0.05f, 2}, {12, 0.1f, 12});
  floor.addComponent<engine::BoxCollider>();
  floor.addComponent<NoDown>();
  // The same texture is the overhead camera's target and the effect component's input; both must
  // be given this one for the brushes to show up as paint.
  auto& paint = w.createAsset<engine::RenderTexture>(256, 256, 16);
  paint.setName("Watercolour");
  SceneObject& painter = w.createObject("WatercolorCamera");
  // Looks straight down from 21.7 m. The view is orthographic, so this height does not change the
  // size of a brush in the picture.
  painter.transform().setPositionAndRotation({0, kEyeLevel + 20, 0}, Quaternion::euler(90, 0, 0));
  auto& painterCamera = painter.addComponent<engine::Camera>();
  painterCamera.setOrthographic(true);
  // Half the visible height. With the square target that covers 6 by 6 m around the origin, about
  // 2.3 cm to a pixel; a brush outside -3 to 3 in x or z leaves no paint.
  painterCamera.setOrthographicSize(3);
  painterCamera.setTargetTexture(paint);
  painterCamera.setClearFlags(engine::CameraClearFlags::SolidColor);
  painterCamera.setDepth(-1);
  // Must exceed the 21.7 m down to the floor, or brushes near the ground would be cut off.
  painterCamera.setFarClipPlane(40);
  auto& watercolor = painter.addComponent<SetInteractiveWatercolorShaderEffects>();
  watercolor.rt = paint;
  watercolor.Player = head;

  // Billboards turning to the user, in the colour the picker sets.
  engine::Material& tint =
      w.createAsset<engine::Material>(w.service<engine::Shaders>().find("Mindful/Effects/Tint"));
  tint.setName("Picked Colour");
  tint.setColor("_Tint", {0.95f, 0.8f, 0.3f, 1});
  // The sign of side mirrors the position, giving x = -1.25 and x = 1.25, and also chooses the
  // name.
  for (const float side : {-1.0f, 1.0f}) {
    SceneObject& sign = w.createObject(side < 0 ? "Sign Left" : "Sign Right");
    sign.transform().setPosition({1.25f * side, 1.3f, 2.8f});
    sign.addComponent<faceto>();
    // Its front toward the user once the sign faces them.
    shape(w, "Board", &sign.transform(), a.quad, tint, {}, {0.5f, 0.7f, 1})
        .transform()
        .setLocalRotation(Quaternion::euler(0, 180, 0));
  }
  auto& picker = w.createObject("ColorPicker").addComponent<ColorPicker_Material>();
  picker.targetSharedMaterial = tint;
  // The picker gets the texture built above, so the colours it shows are the ones it samples.
  picker.colorPickerTexture = pickerTexture(w);
  picker.guiTextureX = 10;
  picker.guiTextureY = 10;

  // Rotators on their axes, and a tumbler.
  engine::Material& steel = solid(w, {0.6f, 0.65f, 0.75f, 1}, "Steel");
  // One row for each spinner: its name, the axes it turns about and its x position. The three
  // cubes share the steel material and stand 0.35 m apart in one line.
  const struct {
    const char* name;
    bool x, y, z;
    float at;
  } spinners[] = {{"Spin X", true, false, false, -0.9f},
                  {"Spin Y", false, true, false, -0.55f},
                  {"Spin XYZ", true, true, true, -0.2f}};
  for (const auto& s : spinners) {
    auto& spin =
        shape(w, s.name, nullptr, a.cube, steel, {s.at, 0.95f, 2.5f}, {0.18f, 0.18f, 0.18f})
            .addComponent<Rotate>();
    spin.x = s.x;
    spin.y = s.y;
    spin.z = s.z;
    spin.speed = 1;
  }
  shape(w, "Tumbler", nullptr, a.cube, solid(w, {0.75f, 0.45f, 0.8f, 1}, "Tumbler"),
        {0.2f, 0.95f, 2.5f}, {0.18f, 0.18f, 0.18f})
      .addComponent<Rotatory>()
      .speed = 0.7f;

  // A small wheel whose cabin keeps level as the arm turns.
  SceneObject& arm = w.createObject("Wheel Arm");
  arm.transform().setPosition({1.6f, 2.0f, 3.8f});
  auto& armTurn = arm.addComponent<Rotate>();
  armTurn.z = true;
  armTurn.speed = 0.6f;
  // 0.4 long and centred at 0.2, so it runs from the hub to 0.4, and the cabin's centre at 0.42
  // lies just past its end.
  shape(w, "Spoke", &arm.transform(), a.cube, steel, {0.2f, 0, 0}, {0.4f, 0.03f, 0.03f});
  SceneObject& cabin =
      shape(w, "Cabin", &arm.transform(), a.cube, solid(w, {0.95f, 0.5f, 0.25f, 1}, "Cabin"),
            {0.42f, 0, 0}, {0.22f, 0.04f, 0.22f});
  // As a child, the cabin inherits the arm's roll; this component works against that, so it
  // belongs on the cabin and not on the arm.
  cabin.addComponent<HoldY>().speed = 4;

  // A companion orb after a circling guide, held at 1.5 m or more.
  SceneObject& pivot = w.createObject("GuidePivot");
  pivot.transform().setPosition({0, 0.7f, 3.6f});
  auto& pivotTurn = pivot.addComponent<Rotate>();
  pivotTurn.y = true;
  pivotTurn.speed = 1.2f;
  SceneObject& guide = w.createObject("Guide", &pivot.transform());
  // The offset from the pivot is the radius: as the pivot turns about y, the guide circles at 1.1
  // m around x = 0, z = 3.6, at a height of 0.7 m. The guide has no mesh and is never seen.
  guide.transform().setLocalPosition({1.1f, 0, 0});
  SceneObject& orb = shape(w, "Companion", nullptr, a.sphere,
                           makeMaterial(w, "Mindful/Unlit", {1, 0.9f, 0.3f, 1}, "Companion"),
                           {1.1f, 1.5f, 3.6f}, Vector3::one() * 0.15f);
  auto& companion = orb.addComponent<Follow>();
  // The companion starts directly above the guide's starting point, so it has no long way to catch
  // up at first.
  companion.target = guide.transform();

  // Stones turned at random.
  engine::Material& stone = solid(w, {0.55f, 0.52f, 0.48f, 1}, "Stone");
  for (int i = 0; i < 7; ++i) {
    // Seven equal steps of about 51.4 degrees on a circle of radius 0.5 around x = -1.3, z = 3.3.
    // Stone 1 has angle 0 and lies at x = -0.8. The height of 0.03 is half a stone's thickness, so
    // they rest on the floor.
    const float angle = 2 * engine::kPi * static_cast<float>(i) / 7;
    shape(w, "Stone " + std::to_string(i + 1), nullptr, a.cube, stone,
          {-1.3f + 0.5f * std::cos(angle), 0.03f, 3.3f + 0.5f * std::sin(angle)},
          {0.3f, 0.06f, 0.1f})
        .addComponent<RandomAppaance>();
  }

  // A decal sliding to and fro along z, humming louder in front of the user, and painting.
  SceneObject& decal = shape(w, "Decal", nullptr, a.quad,
                             makeMaterial(w, "Mindful/Unlit", {1, 0.6f, 0.2f, 1}, "Decal"),
                             {1.1f, 0.015f, 0.5f}, Vector3::one() * 0.45f);
  // Lies flat 1.5 cm above the floor's top, so the two surfaces do not flicker against each other.
  decal.transform().setRotation(kFacingUp);
  auto& slide = decal.addComponent<OmniDecalMovement>();
  auto& hum = decal.addComponent<engine::AudioSource>();
  // 440 whole cycles in 2 s, faded at both ends, so the loop has no click but dips briefly every
  // two seconds.
  hum.setClip(makeTone(w, "Hum", 220, 2));
  hum.setLoop(true);
  hum.setPlayOnAwake(true);
  decal.addComponent<VolumeByDistance>();
  // The scale of 1 is relative to the decal, so the brush is 0.45 m wide in the world. Being a
  // child, it paints wherever the decal slides.
  shape(w, "Brush", &decal.transform(), a.sphere,
        makeMaterial(w, "Mindful/Unlit", {0.3f, 1, 0.4f, 1}, "Decal Brush"), {}, {1, 1, 1},
        kBrushLayer);

  // Rocks thrown at the user.
  SceneObject& rock = w.createTemplate("Rock");
  shape(w, "Shape", &rock.transform(), a.sphere, solid(w, {0.45f, 0.4f, 0.38f, 1}, "Rock"), {},
        Vector3::one() * 0.8f);
  // Matches the visible rock: a sphere mesh one unit across at scale 0.8 has a radius of 0.4.
  // Change both together.
  rock.addComponent<engine::SphereCollider>().setRadius(0.4f);
  // Without gravity a pushed rock keeps a straight line instead of dropping to the floor on its
  // way.
  rock.addComponent<engine::Rigidbody>().setUseGravity(false);
  SceneObject& thrower = w.createObject("RockThrower");
  thrower.transform().setPosition({0, 1.4f, 0.3f});
  auto& asteroids = thrower.addComponent<Asteroids>();
  asteroids.prefab = rock;

  // Sparks pulled to an attractor.
  SceneObject& sparks = makeParticles(w, "Sparks", nullptr, a.particles, {1, 0.7f, 0.3f, 1}, 30);
  // The -90 degree turn about x points the emitter up, the opposite of the 90 used for the rain
  // and the overhead camera.
  sparks.transform().setPositionAndRotation({0.75f, 1.55f, 3.3f}, Quaternion::euler(-90, 0, 0));
  auto& sparkSystem = *sparks.getComponent<engine::ParticleSystem>();
  // Live particles are kept in world space, so they move independently of the emitter's own
  // transform.
  sparkSystem.setSimulationSpace(engine::ParticleSystemSimulationSpace::World);
  // Replaces the 1 s default of makeParticles. At 30 sparks a second about 75 are alive at once,
  // enough time for them to rise toward the attractor some 0.7 m away.
  sparkSystem.setStartLifetime(2.5f);
  sparkSystem.setStartSpeed(0.6f);
  sparkSystem.setShapeAngle(40);
  SceneObject& attractorObject =
      shape(w, "Attractor", nullptr, a.sphere,
            makeMaterial(w, "Mindful/Unlit", Color::white(), "Attractor"), {1.15f, 2.15f, 3.3f},
            Vector3::one() * 0.08f);
  auto& attractor = attractorObject.addComponent<ParticleAttractorBhv>();
  attractor.AffectedParticles = sparkSystem;
  attractor.ActivationTreshold = 0.3f;

  // Rain that gathers above the user once the head is tracked, and a puddle rippling under it.
  SceneObject& cloudOverUser = w.createObject("RainCloud");
  cloudOverUser.addComponent<AlignToCamera>().Cam = head;
  SceneObject& rain = makeParticles(w, "Rain", &cloudOverUser.transform(), a.particles,
                                    {0.7f, 0.85f, 1, 0.8f}, 140);
  // Relative to the cloud object, which AlignToCamera moves, so the rain starts above and ahead of
  // it without a script of its own.
  rain.transform().setLocalPosition({0, 1.0f, 1.6f});
  rain.transform().setLocalRotation(Quaternion::euler(90, 0, 0));
  auto& rainSystem = *rain.getComponent<engine::ParticleSystem>();
  // Drops already falling keep their path when the cloud moves; in local space the whole shower
  // would swing along with it.
  rainSystem.setSimulationSpace(engine::ParticleSystemSimulationSpace::World);
  rainSystem.setStartSpeed(1.0f);
  rainSystem.setStartLifetime(1.8f);
  rainSystem.setGravityModifier(0.3f);
  rainSystem.setStartSize(0.015f);
  rainSystem.setShapeAngle(55);
  engine::Material& ripples = w.createAsset<engine::Material>(
      w.service<engine::Shaders>().find("Mindful/Effects/RainRipples"));
  ripples.setName("Rain Ripples");
  auto& rainTexture =
      w.createAsset<engine::CustomRenderTexture>(128, 128, engine::RenderTextureFormat::DefaultHDR);
  rainTexture.setName("Rain");
  // The ripple material computes this texture's next content, and the water material further down
  // displays the result. CustomRTRainUpdate is given the texture to drive it, so all three must
  // refer to the same one.
  rainTexture.setMaterial(ripples);
  rainTexture.setInitializationColor({0, 0, 0, 1});
  engine::Material& water = w.createAsset<engine::Material>(
      w.service<engine::Shaders>().find("Mindful/Effects/RainPuddle"));
  water.setName("Puddle");
  water.setMainTexture(rainTexture);
  shape(w, "Puddle", nullptr, a.quad, water, {0, 0.01f, 2.0f}, Vector3::one() * 1.4f)
      .transform()
      .setRotation(kFacingUp);
  w.createObject("RainUpdate").addComponent<CustomRTRainUpdate>().RainCustomRT = rainTexture;

  // A cloud drifting a fixed step a frame, a light over the right hand.
  shape(w, "Cloud", nullptr, a.sphere, solid(w, {0.95f, 0.95f, 1, 1}, "Cloud"), {-4, 3.4f, 6},
        {1.5f, 0.4f, 0.8f})
      .addComponent<TranslatePosition>()
      .direction = {0.0015f, 0, 0};
  // A root object that gets the hand by reference instead of being its child, so the hand's anchor
  // needs no change to carry the light.
  auto& handLight = shape(w, "HandLight", nullptr, a.sphere,
                          makeMaterial(w, "Mindful/Unlit", {1, 1, 0.8f, 1}, "HandLight"),
                          {0.2f, 1.0f, 0.05f}, Vector3::one() * 0.05f)
                        .addComponent<FollowPos>();
  handLight.target = rightHand;
  handLight.offset = {0, 0.12f, 0};

  auto& reporter = w.createObject("ShowcaseReporter").addComponent<ShowcaseReporter>();
  reporter.skySwitch = skySwitch;
  reporter.panel = panelGroup;
  reporter.thrower = asteroids;
  reporter.decal = slide;
  reporter.decalSound = hum;
  reporter.title = title;
  reporter.attractor = attractor;
  reporter.follower = companion;
  // Added to the template only now, because the reporter did not exist when the rock was built.
  // Every copy carries the reference with it and announces itself on waking; without this line no
  // rock would be counted and the reporter would never end the run.
  rock.addComponent<ThrownRock>().reporter = reporter;
  // The second rock comes 51 to 59 s in; the run ends two seconds after it.
  w.service<RunReport>().naturalSeconds = 70;
}

}  // namespace scenes
