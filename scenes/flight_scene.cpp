/*
 * Builds an open plain with a user rig that flies under Zumbrel's control and a reporter that
 * watches it. The rig carries a rigid body and a small collider; two trigger spheres around the
 * start are given the flight and the zone they stand for. The reporter compares Zumbrel's public
 * state with what it saw in the last frame and writes a line where something changed, besides
 * regular position lines and trace rows. References between the parts are filled in by
 * buildFlightScene after the components are added, so they are first read in the frame callbacks.
 */
#include "scenes/flight_scene.h"

#include <cmath>
#include <ostream>

#include "engine/animation/humanoid.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "exercises/zumbrel.h"
#include "scenes/arc_reporter.h"
#include "scenes/exercise_assets.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/user_rig.h"
#include "xr/body_tracking.h"
#include "xr/hand.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using engine::World;
using pos = Zumbrel::pos;

namespace {

constexpr float kInnerRadius = 5;   // metres: the inner volume around the start
constexpr float kOuterRadius = 10;  // and the outer one
// Game seconds between two position lines, counted from the moment the flight starts.
constexpr double kPositionEvery = 5;

// The figures are fixed text, not read from the flight, so they have to be kept in step with its
// limits by hand.
const char* zoneText(pos p) {
  switch (p) {
    case pos::inside:
      return "zone inside: force / 20, at most 1 m/s";
    case pos::wall:
      return "zone wall: force / 20, at most 1 m/s";
    case pos::outside:
      return "zone outside: full force, at most 4 m/s";
  }
  // Reached only by a value that is none of the three zones; it keeps the function returning a
  // valid string.
  return "?";
}

// Reports the narration clips as they start, the flight starting, the mirrored body going off,
// each zone change and, during the flight, where the rig is.
class FlightReporter : public ArcReporter {
 public:
  // Both references must be set before the first late update, which uses them without a check.
  Ref<Zumbrel> flight;
  Ref<engine::Rigidbody> body;

 protected:
  void lateUpdate() override {
    const Zumbrel& f = *flight;
    const double now = world().time().timeAsDouble();
    // The opening line waits for the first late update because the references are not yet set when
    // the component is added.
    if (!started_) {
      started_ = true;
      report(std::string("zone-limited flight: narration first, ") + zoneText(f._pos));
    }
    const engine::AudioClip* clip = f.AS->clip();
    const bool playing = f.AS->isPlaying();
    // A clip is reported when playback begins or when another clip takes over without a gap. The
    // same clip started again counts as new only if a frame without playback lay between.
    if (playing && (clip != clip_ || !playing_)) {
      report("narration '" + clip->name() + "' plays" + (f.AS->loop() ? ", looping" : ", once"));
    }
    // Stored after the comparison above, which needs the previous frame's values.
    clip_ = clip;
    playing_ = playing;
    // The latch makes this a single line, and the first position line follows one interval later:
    // a start at 30 s gives lines at 35, 40 and 45 s.
    if (f.ready && !ready_) {
      ready_ = true;
      nextPosition_ = now + kPositionEvery;
      report("flight starts: the avatar's meshes are shown; the arms steer");
    }
    if (f.LMO && !f.LMO->enabled() && !mirrorOff_) {
      mirrorOff_ = true;
      report("the body tracking's mirrored body is switched off");
    }
    // The remembered zone begins as inside, so a rig that stays there from the start causes no
    // change line.
    if (f._pos != pos_) {
      pos_ = f._pos;
      report(std::string(zoneText(f._pos)) + ", rig at " + where());
    }
    // The small tolerance keeps rounding in the clock from delaying a line by a frame. The due
    // time moves on by the interval, not from the current time, so late frames do not shift the
    // later lines.
    if (ready_ && now + 1e-9 >= nextPosition_) {
      nextPosition_ += kPositionEvery;
      report("rig at " + where());
    }
    trace();
  }

  std::string traceHeader() const override {
    // The names must stay in the order in which writeTraceRow puts its values; its format begins
    // with a comma because the time stands before it.
    return "time,ready,zone,x,y,z,speed,heading,sp_x,sp_y,sp_z,ang";
  }
  void writeTraceRow(std::ostream& out) const override {
    const Zumbrel& f = *flight;
    const Vector3 p = f.transform().position();
    out << formatLine(",%d,%d,%.3f,%.3f,%.3f,%.4f,%.2f,%.3f,%.3f,%.3f,%.4f", f.ready ? 1 : 0,
                      static_cast<int>(f._pos), static_cast<double>(p.x), static_cast<double>(p.y),
                      static_cast<double>(p.z), static_cast<double>(body->velocity().magnitude()),
                      static_cast<double>(f.transform().eulerAngles().y),
                      static_cast<double>(f.SP.x), static_cast<double>(f.SP.y),
                      static_cast<double>(f.SP.z), static_cast<double>(f.ang));
  }
  void reportFinal() override {
    report(std::string("final: ") + Zumbrel::posName(flight->_pos) + ", rig at " + where());
  }

 private:
  std::string where() const {
    // The distance from the start is taken in the ground plane, so height does not count: at (3,
    // 2, 4) it is 5.0 m.
    const Vector3 p = flight->transform().position();
    return formatLine("(%.1f, %.1f, %.1f), %.1f m from the start, heading %.0f\u00b0, %.2f m/s",
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                      static_cast<double>(std::hypot(p.x, p.z)),
                      static_cast<double>(flight->transform().eulerAngles().y),
                      static_cast<double>(body->velocity().magnitude()));
  }

  bool started_ = false;
  const engine::AudioClip* clip_ = nullptr;
  bool playing_ = false;
  bool ready_ = false;
  bool mirrorOff_ = false;
  pos pos_ = pos::inside;
  double nextPosition_ = 0;
};

// Makes one trigger volume at the origin and its ring on the ground. The mark is a child with its
// own scale, so sizing the ring leaves the collider's radius alone.
trigger& makeZone(World& w, const char* name, float radius, pos kind, Zumbrel& flight,
                  engine::Mesh& ring, Color color) {
  SceneObject& zone = w.createObject(name);
  auto& shape = zone.addComponent<engine::SphereCollider>();
  shape.setRadius(radius);
  // As a trigger the sphere notices the rig without blocking its way.
  shape.setIsTrigger(true);
  auto& t = zone.addComponent<trigger>();
  t.FD = flight;
  t.pos = kind;
  // Its edge, marked on the ground.
  SceneObject& mark = makeShape(w, "Edge", &zone.transform(), ring,
                                glowMaterial(w, color, 0, std::string(name) + "Edge"));
  // Two centimetres above the floor, so the two surfaces do not flicker through each other.
  mark.transform().setLocalPosition({0, 0.02f, 0});
  // The ring is made in the xy plane facing −z; a quarter turn about x lays it flat, facing up.
  mark.transform().setLocalRotation(Quaternion::euler(90, 0, 0));
  // The ring's outer radius is 1, so the scale equals the zone's radius: with 10 the band runs
  // from 9.7 to 10 m.
  mark.transform().setLocalScale(Vector3::one() * radius);
  return t;
}

// Standing stones and trees around the plain, so the flight has something to pass.
void makeLandmarks(World& w) {
  engine::Mesh& cube = engine::createCubeMesh(w);
  engine::Mesh& sphere = engine::createSphereMesh(w);
  engine::Material& stone = makeMaterial(w, "Mindful/Lit", {0.55f, 0.55f, 0.6f, 1}, "Stone");
  engine::Material& bark = makeMaterial(w, "Mindful/Lit", {0.4f, 0.28f, 0.18f, 1}, "Bark");
  engine::Material& leaves = makeMaterial(w, "Mindful/Lit", {0.2f, 0.5f, 0.25f, 1}, "Leaves");
  for (int i = 0; i < 16; ++i) {
    // Sixteen steps of 0.39 rad make about one full turn, while the radius cycles through 14, 23,
    // 32 and 41 m. Even steps are stones, at 14 and 32 m, and odd ones trees, at 23 and 41 m; all
    // of them lie beyond the outer volume.
    const float a = 0.39f * static_cast<float>(i) + 0.2f;
    const float r = 14 + 9 * static_cast<float>(i % 4);
    const Vector3 at{r * std::sin(a), 0, r * std::cos(a)};
    if (i % 2 == 0) {
      SceneObject& s = makeShape(w, "Stone", nullptr, cube, stone);
      // Lifted by half its height of 2.4 m, so the stone stands on the floor; the trunk below
      // follows the same rule.
      s.transform().setPosition(at + Vector3(0, 1.2f, 0));
      s.transform().setLocalScale({0.8f, 2.4f, 0.6f});
    } else {
      SceneObject& trunk = makeShape(w, "Trunk", nullptr, cube, bark);
      trunk.transform().setPosition(at + Vector3(0, 1.5f, 0));
      trunk.transform().setLocalScale({0.35f, 3, 0.35f});
      SceneObject& crown = makeShape(w, "Crown", nullptr, sphere, leaves);
      crown.transform().setPosition(at + Vector3(0, 3.6f, 0));
      crown.transform().setLocalScale(Vector3::one() * 2.4f);
    }
  }
}

}  // namespace

void buildFlightScene(World& w) {
  w.service<RunReport>().naturalSeconds = 78;
  addStartUp(w);
  makeCalmSurroundings(w, {0.33f, 0.45f, 0.28f, 1}, {0.8f, 0.9f, 1, 1}, 60);
  makeLandmarks(w);

  UserRig user = makeUserRig(w);
  SceneObject& rig = user.rig;
  rig.setTag("Player");
  auto& body = rig.addComponent<engine::Rigidbody>();
  // Without gravity the rig does not sink when nothing drives it, and without angular drag the
  // engine does not slow its turning.
  body.setUseGravity(false);
  body.setAngularDrag(0);
  auto& shape = rig.addComponent<engine::SphereCollider>();
  shape.setRadius(0.3f);
  // At chest height the sphere spans 0.7 to 1.3 m above the rig's origin, clear of the floor while
  // the rig is at ground level.
  shape.setCenter({0, 1, 0});
  rig.addComponent<xr::BodyTracking>();
  auto& narration = rig.addComponent<engine::AudioSource>();

  // The avatar, hidden until the flight starts: its body and a glowing wrapper around it.
  engine::HumanoidSettings avatar;
  avatar.name = "Avatar";
  avatar.height = 1.72f;
  avatar.color = {0.7f, 0.62f, 0.56f, 1};
  SceneObject& humanoid = engine::buildHumanoid(w, &user.trackingSpace, avatar);
  auto& me =
      *humanoid.transform().find("Body")->sceneObject().getComponent<engine::SkinnedMeshRenderer>();
  auto& wrapper =
      w.createObject("Wrapper", &humanoid.transform()).addComponent<engine::SkinnedMeshRenderer>();
  // The wrapper uses the body's mesh, bones and root bone, so it follows the same pose. The bones
  // must keep the mesh's order, since its weights refer to them by index.
  wrapper.setSharedMesh(me.sharedMesh());
  wrapper.setBones(me.bones());
  wrapper.setRootBone(me.rootBone());
  wrapper.setSharedMaterial(glowMaterial(w, {0.5f, 0.8f, 1, 0.6f}, 1, "Wrapper"));
  me.setEnabled(false);
  wrapper.setEnabled(false);

  auto& flight = rig.addComponent<Zumbrel>();
  flight.me = me;
  flight.wrapper = wrapper;
  flight.AS = narration;
  flight.left = user.left.transform();
  flight.right = user.right.transform();
  flight.head = user.head.transform();
  // Found on the rig because the tracking component was added above; this line has to stay after
  // that.
  flight.LMO = *rig.getComponent<xr::BodyTracking>();
  flight.first = makeTone(w, "first", 294, 20);
  flight.gul = makeTone(w, "gul", 392, 3);
  flight.second = makeTone(w, "second", 262, 6);
  flight.speedUp = 10;

  // Enters of one physics step arrive in the order the volumes were made: a rig that starts in
  // both is inside.
  engine::Mesh& ring = makeRingMesh(w, 0.97f, 1.0f, 96);
  makeZone(w, "OuterVolume", kOuterRadius, pos::wall, flight, ring, {0.3f, 0.6f, 1, 0.8f});
  makeZone(w, "InnerVolume", kInnerRadius, pos::inside, flight, ring, {0.4f, 1, 0.5f, 0.8f});

  loadDefaultUser(w, "flight.json");
  auto& reporter = w.createObject("FlightReporter").addComponent<FlightReporter>();
  reporter.flight = flight;
  reporter.body = body;
}

}  // namespace scenes
