/*
 * Builds the world objects of a flight and wires them to one tunneling component, with a reporter
 * that polls it. The rig, tunnel, stars, meadow and figure are made first, because the component
 * and the reporter are then given references to them. During the run the reporter reads the
 * component's step, flags and materials in lateUpdate and turns changes into report lines and
 * trace values. It ends the run when step 15 is reached. Materials such as the sky, the wall and
 * the figure's are set up here and handed to the component as the same objects.
 */
#include "scenes/tunnel_scene.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "exercises/exercise_shaders.h"
#include "exercises/fly.h"
#include "exercises/tunneling.h"
#include "scenes/arc_reporter.h"
#include "scenes/exercise_assets.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/user_rig.h"
#include "xr/hand.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using engine::World;

namespace {

constexpr float kTunnelRadius = 8;
constexpr float kStartZ = -40;      // the rig's start, before the veiled tunnel mouth
// Lies 8 m past the meadow's origin at z = 2520; makeMeadow subtracts that number to place the
// flowers, so the two must stay in step.
constexpr float kFigureZ = 2528;    // where the figure stands in the meadow
constexpr float kFlightSpeed = 40;  // metres per second: the 2.5 km in about a minute
constexpr double kZEvery = 250;     // metres between the camera's z lines

const char* stepText(int step) {
  switch (step) {
    case 1:
      return "step 1: set-up, all dark; waiting before the start";
    case 2:
      return "step 2: the light comes on";
    case 3:
      return "step 3: the tunnel grows";
    case 4:
      return "step 4: the light grows";
    case 5:
      return "step 5: the lens widens";
    case 6:
      return "step 6: flight starts, the arms steer";
    case 7:
      return "step 7: waiting for the arrival";
    case 8:
      return "step 8: white-out, the meadow's sound";
    case 9:
      return "step 9: the meadow is revealed (post-processing on)";
    case 10:
      return "step 10: slow flight (brake 10, at most 2 m/s), no pull to the axis; light around";
    case 11:
      return "step 11: the figure appears and fades in";
    case 12:
      return "step 12: the sparks grow";
    case 13:
      return "step 13: the figure's sound; the particles swell";
    case 14:
      return "step 14: the sky and the light brighten to white";
    default:
      return "the sequence ends";
  }
}

// Reports the sequence's steps, the tunnel sound, the camera's z every 250 m, the white-out
// sphere coming on, the arrival, and the figure's fade; ends the run with the sequence.
class TunnelReporter : public ArcReporter {
 public:
  Ref<tunneling> tunnel;
  Ref<engine::Rigidbody> rig;

 protected:
  // Polls the component and compares it with what has been reported so far. The counters and flags
  // below move one way, so an event is reported once even though its condition stays true for many
  // frames.
  void lateUpdate() override {
    const tunneling& t = *tunnel;
    const float z = cameraZ();
    // Steps without a wait between them start in the same frame.
    while (step_ < t.sequenceStep()) {
      // Counts up one at a time so no step is left out: if the sequence went from 6 to 8 since the
      // last call, 7 and 8 are both reported, with the same camera z.
      ++step_;
      report(std::string(stepText(step_)) +
             formatLine(" (camera at z = %.1f)", static_cast<double>(z)));
      // step_ passes 15 once, so endRun is called once; stepText gives this step its default text.
      if (step_ == 15) world().service<RunReport>().endRun();
    }
    if (t.inTunnelAudio && !audio_) {
      audio_ = true;
      report(
          formatLine("camera past z = 20 (%.1f): the tunnel sound plays", static_cast<double>(z)));
    }
    // The z lines and the sphere line belong to the tunnel and stop once inMeadow is set.
    if (!t.inMeadow) {
      // A long frame may cross several lines. With nextZ_ at 250 and the camera at 510, two
      // reports follow, both showing 510 because the real position is printed, and nextZ_ ends at
      // 750.
      while (z >= nextZ_) {
        report(formatLine("camera at z = %.0f, %.1f m/s", static_cast<double>(z),
                          static_cast<double>(rig->velocity().magnitude())));
        nextZ_ += kZEvery;
      }
      // The trigger is the sphere's active flag; the 1510 in the message is plain text and plays
      // no part in the test.
      if (!sphere_ && t.LightSphere->sceneObject().activeSelf()) {
        sphere_ = true;
        report(formatLine("camera past z = 1510 (%.1f): the white-out sphere comes on",
                          static_cast<double>(z)));
      }
    }
    if (t.inMeadow && !arrived_) {
      arrived_ = true;
      report(formatLine("arrived past z = 2510 at z = %.1f: the rig is held, the stars go out",
                        static_cast<double>(z)));
    }
    // The marks count only while the figure is switched on, whatever alpha its material holds
    // before that.
    if (t.Aurith->activeSelf()) {
      const float a = t.AurithM->getColor("_BaseColor").a;
      // The bound on fade_ is tested first, so the array is not read past its end after the fourth
      // mark. A jump in alpha from 0.2 to 0.8 reports 25, 50 and 75 percent in one frame.
      while (fade_ < 4 && a >= kFadeMarks[fade_]) {
        report(formatLine("the figure at %.0f%% (rig at z = %.1f)",
                          static_cast<double>(kFadeMarks[fade_] * 100), static_cast<double>(z)));
        ++fade_;
      }
    }
    trace();
  }

  std::string traceHeader() const override {
    return "time,camera_z,speed,step,ambient,veil_alpha,white_alpha,sky_exposure,figure_alpha,"
           "in_meadow";
  }
  // Writes the nine values after the time, in the order of traceHeader; a column added to one must
  // be added to the other. The leading comma separates them from the time column.
  void writeTraceRow(std::ostream& out) const override {
    const tunneling& t = *tunnel;
    out << formatLine(
        ",%.3f,%.3f,%d,%.3f,%.4f,%.4f,%.3f,%.4f,%d", static_cast<double>(cameraZ()),
        static_cast<double>(rig->velocity().magnitude()), t.sequenceStep(),
        static_cast<double>(world().service<engine::RenderSettings>().ambientIntensity()),
        static_cast<double>(t.PreTunnel->getColor("_BaseColor").a),
        static_cast<double>(t.LightSphere->material()->getColor("_BaseColor").a),
        static_cast<double>(t.SKYBOX->getFloat("_Exposure")),
        static_cast<double>(t.AurithM->getColor("_BaseColor").a), t.inMeadow ? 1 : 0);
  }
  void reportFinal() override {
    report(formatLine("final: %s, camera at z = %.1f, the figure at %.0f%%",
                      tunnel->inMeadow ? "in the meadow" : "in the tunnel",
                      static_cast<double>(cameraZ()),
                      static_cast<double>(tunnel->AurithM->getColor("_BaseColor").a * 100)));
  }

 private:
  static constexpr float kFadeMarks[4] = {0.25f, 0.5f, 0.75f, 0.9f};
  // Looks the main camera up on each call and gives 0 when there is none, so callers need no null
  // check.
  float cameraZ() const {
    const engine::Camera* camera = engine::Camera::main(world());
    return camera ? camera->transform().position().z : 0;
  }

  // The last step reported; 0 means none yet, so step 1 is reported as well.
  int step_ = 0;
  bool audio_ = false, sphere_ = false, arrived_ = false;
  // The next line to report. It starts at 0, so the 40 m before the tunnel mouth give no line.
  double nextZ_ = 0;
  int fade_ = 0;
};

// The tunnel's wall, seen from inside: a tube along +z from 0 to `length`, uv.x around it and
// uv.y along it (one unit each 20 m).
engine::Mesh& makeTubeMesh(World& w, float radius, float length, int around, float ringEvery) {
  // Rounds up and adds the ring at z = 0: a length of 25 with a ring each 10 m gives 3 + 1 = 4
  // rings, at 0, 10, 20 and 25.
  const int rings = static_cast<int>(std::ceil(length / ringEvery)) + 1;
  std::vector<Vector3> vertices, normals;
  std::vector<engine::Vector2> uv;
  std::vector<std::uint32_t> triangles;
  for (int r = 0; r < rings; ++r) {
    // The clamp puts the last ring exactly at the end when the length is not a multiple of the
    // spacing.
    const float z = std::min(length, ringEvery * static_cast<float>(r));
    // Runs to `around` inclusive, so the first and last vertices of a ring share a place but have
    // uv.x 0 and 1. With one shared vertex the last segment would squeeze the whole texture
    // backwards into itself.
    for (int i = 0; i <= around; ++i) {
      const float a = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(around);
      const Vector3 d{std::cos(a), std::sin(a), 0};
      vertices.push_back(d * radius + Vector3(0, 0, z));
      // Normals point at the axis, because the wall is lit and seen from inside.
      normals.push_back(d * -1.0f);
      uv.push_back({static_cast<float>(i) / static_cast<float>(around), z / 20});
    }
  }
  const auto row = static_cast<std::uint32_t>(around + 1);
  // Written as r + 1 < rings because the last ring has no ring after it to join to; the unsigned
  // form also avoids subtracting from zero.
  for (std::uint32_t r = 0; r + 1 < static_cast<std::uint32_t>(rings); ++r) {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(around); ++i) {
      // The corners of one wall patch: a and b on this ring, c and d straight after them on the
      // next. With 48 segments a row is 49 vertices, so r = 1, i = 2 gives 51, 52, 100 and 101.
      const std::uint32_t a = r * row + i, b = a + 1, c = a + row, d = c + 1;
      // Two triangles, a-c-b and b-c-d. The cross product of the edges a-c and a-b points at the
      // axis, agreeing with the normals; swapping two corners would turn the wall to face outward.
      for (std::uint32_t v : {a, c, b, b, c, d}) triangles.push_back(v);
    }
  }
  engine::Mesh& mesh = w.createAsset<engine::Mesh>();
  mesh.setName("Tunnel");
  // Sixteen-bit indices reach 65,536 vertices at most; 32-bit ones leave room for a longer or
  // finer tube.
  mesh.setIndexFormat(engine::Mesh::IndexFormat::UInt32);
  mesh.setVertices(std::move(vertices));
  mesh.setNormals(std::move(normals));
  mesh.setUV(std::move(uv));
  mesh.setTriangles(std::move(triangles));
  return mesh;
}

// Makes one ball from a shared mesh and material; `at` is in the parent's space, and `size`
// multiplies the mesh and any scale the parent has.
SceneObject& glowBall(World& w, const std::string& name, engine::Transform* parent, Vector3 at,
                      float size, engine::Material& m, engine::Mesh& sphere) {
  SceneObject& o = makeShape(w, name, parent, sphere, m);
  o.transform().setLocalPosition(at);
  o.transform().setLocalScale(Vector3::one() * size);
  return o;
}

// The meadow: grass to the horizon, trees and flowers around the place of arrival, its own sun.
SceneObject& makeMeadow(World& w, engine::Mesh& sphere, engine::Mesh& cube) {
  SceneObject& meadow = w.createObject("Meadow");
  // The children below are placed relative to this point, so a local z of 8 is 2528 in the world.
  meadow.transform().setPosition({0, 0, 2520});
  SceneObject& grass =
      makeShape(w, "Grass", &meadow.transform(), engine::createSphereMesh(w, 0.5f, 64, 8),
                makeMaterial(w, "Mindful/Lit", {0.3f, 0.62f, 0.25f, 1}, "Grass"));
  // The sphere is pressed to one ten-thousandth of its width in height, which leaves a round,
  // nearly flat ground.
  grass.transform().setLocalScale({500, 0.05f, 500});
  engine::Material& bark = makeMaterial(w, "Mindful/Lit", {0.42f, 0.3f, 0.18f, 1}, "Bark");
  engine::Material& leaves = makeMaterial(w, "Mindful/Lit", {0.22f, 0.55f, 0.22f, 1}, "Leaves");
  const Color petals[3] = {{1, 0.95f, 0.4f, 1}, {1, 0.55f, 0.75f, 1}, {0.75f, 0.7f, 1, 1}};
  engine::Material* flower[3];
  for (int i = 0; i < 3; ++i) {
    flower[i] = &makeMaterial(w, "Mindful/Lit", petals[i], "Flower " + std::to_string(i));
  }
  for (int i = 0; i < 14; ++i) {
    const float a = 0.45f * static_cast<float>(i) - 1.4f;
    // Drops the trees whose direction is close to the z axis: i = 3 (a = -0.05) and i = 10 (a =
    // 3.1), so 12 of the 14 stand.
    if (std::abs(std::sin(a)) < 0.3f) continue;  // the way to the figure stays open
    const float r = 22 + 7 * static_cast<float>(i % 3);
    // The radius cycles through 22, 29 and 36 m so the trees do not form a clean ring; the ring is
    // 1.4 times wider across the path and centred 30 m past the meadow's origin.
    const Vector3 at{r * std::sin(a) * 1.4f, 0, 30 + r * std::cos(a)};
    SceneObject& trunk = makeShape(w, "Trunk", &meadow.transform(), cube, bark);
    trunk.transform().setLocalPosition(at + Vector3(0, 2, 0));
    trunk.transform().setLocalScale({0.5f, 4, 0.5f});
    SceneObject& crown = makeShape(w, "Crown", &meadow.transform(), sphere, leaves);
    crown.transform().setLocalPosition(at + Vector3(0, 5, 0));
    crown.transform().setLocalScale(Vector3::one() * 4.5f);
  }
  for (int i = 0; i < 90; ++i) {
    // A spiral of flowers on the grass around the way to the figure.
    const float a = 2.4f * static_cast<float>(i);
    // Grows from 2.5 m to about 22 m at the last flower. The turn of 2.4 radians, close to the
    // golden angle, keeps neighbours from lining up in spokes.
    const float r = 2.5f + 0.22f * static_cast<float>(i);
    SceneObject& f = makeShape(w, "Flower", &meadow.transform(), sphere, *flower[i % 3]);
    f.transform().setLocalPosition({r * std::sin(a), 0.12f, kFigureZ - 2520 + r * std::cos(a)});
    f.transform().setLocalScale(Vector3::one() * 0.22f);
  }
  auto& sun = w.createObject("MeadowSun", &meadow.transform()).addComponent<engine::Light>();
  sun.setType(engine::LightType::Directional);
  sun.setColor({1, 0.95f, 0.85f, 1});
  sun.transform().setRotation(Quaternion::euler(40, -30, 0));
  return meadow;
}

}  // namespace

// Creates the parts before the component that refers to them. A new part the sequence should drive
// needs both its creation and its assignment in the wiring block near the end.
void buildTunnelScene(World& w) {
  w.service<RunReport>().naturalSeconds = 160;
  addStartUp(w);
  // Comes before the exerciseMaterial calls below, which ask for the exercise shaders.
  exercises::registerShaders(w);
  engine::Mesh& sphere = engine::createSphereMesh(w);
  engine::Mesh& cube = engine::createCubeMesh(w);
  engine::Material& particles = softParticles(w, "Particles");

  engine::Material& sky = makeMaterial(w, "Mindful/Skybox", Color::white(), "TunnelSky");
  sky.setColor("_Tint", {0.9f, 0.95f, 1, 1});
  // The same sky material later becomes the component's SKYBOX, whose exposure the trace reads.
  w.service<engine::RenderSettings>().setSkybox(sky);

  // The rig: a body without gravity that the arms fly, pulled back to the tunnel's axis.
  UserRig user = makeUserRig(w);
  SceneObject& rigObject = user.rig;
  // Forty metres before the veil, which stays at the world origin where the tube begins.
  rigObject.transform().setPosition({0, 0, kStartZ});
  auto& body = rigObject.addComponent<engine::Rigidbody>();
  body.setUseGravity(false);
  body.setAngularDrag(0);
  auto& shape = rigObject.addComponent<engine::SphereCollider>();
  shape.setRadius(0.3f);
  // The rig's origin is at floor level, so the collider is raised to the body: it spans heights
  // from 0.7 to 1.3 m.
  shape.setCenter({0, 1, 0});
  auto& flight = rigObject.addComponent<fly>();
  flight.left = user.left.transform();
  flight.right = user.right.transform();
  flight.head = user.head.transform();
  flight.MaxSpeed = kFlightSpeed;
  rigObject.addComponent<ToCenter>().multi = 1.5f;
  // No clip is set here; the component receives this source together with the tunnel and meadow
  // tones.
  auto& sound = rigObject.addComponent<engine::AudioSource>();
  user.head.addComponent<engine::CameraPipelineSettings>();

  // The white-out sphere around the eyes and the lens before them.
  SceneObject& whiteOut =
      makeShape(w, "LightSphere", &user.head.transform(), sphere,
                exerciseMaterial(w, exercises::kWhiteOutShader, {1, 1, 1, 0}, "WhiteOut"));
  // Starts switched off and with zero alpha; the reporter takes its switching on as the start of
  // the white-out.
  whiteOut.setActive(false);
  SceneObject& lens = makeShape(w, "BlackLens", &user.head.transform(), makeRingMesh(w, 0.02f, 3),
                                makeMaterial(w, "Mindful/Unlit", Color::black(), "BlackLens"));
  // A hole of radius 0.02 m at 0.3 m before the eyes leaves a view of about 3.8 degrees to each
  // side of straight ahead until the lens is widened.
  lens.transform().setLocalPosition({0, 0, 0.3f});

  // The tunnel, its veiled mouth, the light that opens it and the sun at its far end.
  engine::Material& wall = exerciseMaterial(w, exercises::kTunnelShader, Color::black(), "Tunnel");
  wall.setColor("_StreakColor", {1, 0.85f, 0.55f, 1});
  // The tube's length is the component's own arrival distance, so the wall ends where the flight
  // does.
  SceneObject& tube = makeShape(w, "Tunnel", nullptr,
                                makeTubeMesh(w, kTunnelRadius, tunneling::kArrivalZ, 48, 10), wall);
  engine::Material& veil = exerciseMaterial(w, exercises::kVeilShader, Color::white(), "PreTunnel");
  // Reaches half a metre beyond the wall, so no gap shows around the edge of the mouth.
  makeShape(w, "Veil", nullptr, makeRingMesh(w, 0, kTunnelRadius + 0.5f), veil);
  SceneObject& lightObject = w.createObject("Light");
  lightObject.transform().setPosition({0, 1.7f, 30});
  auto& light = lightObject.addComponent<engine::Light>();
  light.setColor({1, 0.9f, 0.7f, 1});
  // Along the axis this covers z from -30 to 90, so the rig at its start, 70 m away, is still
  // outside the light.
  light.setRange(60);
  light.setIntensity(2);
  glowBall(w, "Glow", &lightObject.transform(), Vector3::zero(), 0.04f,
           glowMaterial(w, {1, 0.92f, 0.75f, 1}, 0.7f, "LightGlow"), sphere);
  SceneObject& sun = glowBall(w, "SUN", nullptr, {0, 1.7f, 2650}, 60,
                              glowMaterial(w, {1, 0.97f, 0.9f, 1}, 0.3f, "Sun"), sphere);

  // Stars streaming toward the rig from a point ahead.
  SceneObject& stars =
      makeParticles(w, "stars", &rigObject.transform(), particles, {0.9f, 0.9f, 1, 1}, 150);
  stars.transform().setLocalPosition({0, 1.7f, 120});
  // Turned round to emit back toward the rig, which is 120 m behind this point.
  stars.transform().setLocalRotation(Quaternion::euler(0, 180, 0));
  auto& starSystem = *stars.getComponent<engine::ParticleSystem>();
  // Stars already emitted keep their own path in the world; in local space they would be carried
  // along with the rig.
  starSystem.setSimulationSpace(engine::ParticleSystemSimulationSpace::World);
  starSystem.setShapeAngle(3.5f);
  starSystem.setStartSpeed(40);
  // At speed 40 a star travels 140 m in its life, enough to pass the rig from 120 m ahead.
  starSystem.setStartLifetime(3.5f);
  starSystem.setStartSize(0.12f);
  starSystem.setMaxParticles(800);

  // The meadow with the figure, the light around its place, its sparks and its swelling light.
  SceneObject& meadow = makeMeadow(w, sphere, cube);
  engine::Material& figureMaterial =
      exerciseMaterial(w, exercises::kGlowShader, {0, 0, 0, 0}, "Aurith");
  figureMaterial.setFloat("_Rim", 0.8f);
  figureMaterial.setFloat("_Gain", 1.4f);
  engine::HumanoidSettings figure;
  figure.name = "Aurith";
  figure.height = 2.6f;
  figure.material = figureMaterial;
  SceneObject& aurith = engine::buildHumanoid(w, nullptr, figure);
  // Turned to face back along the path, toward the arriving user.
  aurith.transform().setPositionAndRotation({0, 0, kFigureZ}, Quaternion::euler(0, 180, 0));
  auto& voice = aurith.addComponent<engine::AudioSource>();
  voice.setClip(makeTone(w, "Aurith", 523, 6));
  aurith.setActive(false);
  // A separate object rather than a child of the figure, so its light, halo, sparks and particles
  // can be switched on apart from it.
  SceneObject& around = w.createObject("lightAround");
  around.transform().setPosition({0, 0, kFigureZ});
  auto& aroundLight = w.createObject("Glow", &around.transform()).addComponent<engine::Light>();
  aroundLight.setColor({1, 0.85f, 0.6f, 1});
  aroundLight.setRange(12);
  aroundLight.setIntensity(1.5f);
  aroundLight.transform().setLocalPosition({0, 1.5f, -1});
  SceneObject& halo = makeShape(w, "Halo", &around.transform(), makeRingMesh(w, 0.8f, 1.4f),
                                glowMaterial(w, {1, 0.85f, 0.55f, 0.7f}, 0, "Halo"));
  // Slightly behind the figure as the user sees it, while the light above is 1 m in front.
  halo.transform().setLocalPosition({0, 1.4f, 0.3f});
  around.setActive(false);
  std::vector<Ref<engine::Transform>> sparks;
  engine::Material& sparkGlow = glowMaterial(w, {1, 0.9f, 0.6f, 1}, 0.6f, "Spark");
  for (int i = 0; i < 6; ++i) {
    const float a = engine::kPi / 3 * static_cast<float>(i);
    SceneObject& spark = w.createObject("Spark", &around.transform());
    // Six points, 60 degrees apart, on an ellipse around the figure: i = 1 gives x = 0.8 and y =
    // 1.3 + 0.78 = 2.08.
    spark.transform().setLocalPosition({1.6f * std::cos(a), 1.3f + 0.9f * std::sin(a), 0});
    // The zero scale hides the ball inside. The ball has its own size of 0.16, so scaling this
    // parent up to 1 brings it to full size.
    spark.transform().setLocalScale(Vector3::zero());
    glowBall(w, "Glow", &spark.transform(), Vector3::zero(), 0.16f, sparkGlow, sphere);
    sparks.emplace_back(spark.transform());
  }
  SceneObject& swell =
      makeParticles(w, "PS", &around.transform(), particles, {1, 0.85f, 0.55f, 0.3f}, 12);
  swell.transform().setLocalPosition({0, 1.3f, 0.5f});
  swell.transform().setLocalRotation(Quaternion::euler(-60, 0, 0));
  auto& swellSystem = *swell.getComponent<engine::ParticleSystem>();
  swellSystem.setShapeAngle(70);
  swellSystem.setStartLifetime(4);
  swellSystem.setStartSpeed(0);
  // With size 0 the particles do not show until the size is raised through the component's PS.
  swellSystem.setStartSize(0);

  SceneObject& director = w.createObject("Tunneling");
  auto& tunnel = director.addComponent<tunneling>();
  tunnel.fly = flight;
  tunnel.Rig = body;
  tunnel.AS = sound;
  tunnel.tunnel = makeTone(w, "tunnel", 98, 8);
  tunnel.meadow = makeTone(w, "meadow", 392, 8);
  tunnel.AurithAudio = voice;
  tunnel.SKYBOX = sky;
  tunnel.Tunnel = wall;
  tunnel.AurithM = figureMaterial;
  tunnel.PreTunnel = veil;
  tunnel.LightSphere = *whiteOut.getComponent<engine::MeshRenderer>();
  tunnel.Light = light;
  tunnel.BlackLens = lens.transform();
  tunnel.Tunnely = tube;
  tunnel.Meadow = meadow;
  tunnel.Aurith = aurith;
  tunnel.stars = stars;
  tunnel.SUN = sun;
  tunnel.lightAround = around;
  tunnel.Sparks = sparks;
  tunnel.PS = swellSystem;
  tunnel.timeBeforeStart = 3;
  tunnel.timeWarpLoading = 3;
  tunnel.timeWaitWhite = 3;
  tunnel.TimeWaitAurith = 4;
  tunnel.TimeWaitEndind = 3;

  loadDefaultUser(w, "tunnel.json");
  auto& reporter = w.createObject("TunnelReporter").addComponent<TunnelReporter>();
  // The reporter uses both references without a null check, so they must be set before its first
  // lateUpdate.
  reporter.tunnel = tunnel;
  reporter.rig = body;
}

}  // namespace scenes
