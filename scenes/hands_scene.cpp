/*
 * Sets up the hand-distance exercise in two variants over one shared build function, which makes
 * the rig, both skinned hands, the sound and the ORVESSA component and wires them together. The
 * scenario number chooses what the reporter prints and traces: brightness and volume, or the
 * sphere and the hands' distance. The sphere variant adds its sphere after the shared build and
 * hands it to the exercise before any frame runs. The reporter changes nothing in the exercise; it
 * reads the state back in the late update.
 */
#include "scenes/hands_scene.h"

#include <cmath>
#include <ostream>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "exercises/exercise_shaders.h"
#include "exercises/orvessa.h"
#include "scenes/arc_reporter.h"
#include "scenes/exercise_assets.h"
#include "scenes/hand_model.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/user_rig.h"
#include "xr/hand.h"

namespace scenes {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using engine::World;

namespace {

constexpr double kReportEvery = 1.0;  // seconds between the brightness or size lines
// Passed to the run report as the scene's natural length.
constexpr double kExerciseSeconds = 24;

// Reports, once a second, each hand's brightness and the sound's volume (scenario 0) or the
// sphere's size and the hands' distance (scenario 1).
class HandsReporter : public ArcReporter {
 public:
  Ref<ORVESSA> exercise;

 protected:
  void lateUpdate() override {
    const ORVESSA& e = *exercise;
    const double now = world().time().timeAsDouble();
    // A negative due time marks the first update. Setting it to the current time lets the first
    // measured line follow in the same frame.
    if (nextReport_ < 0) {
      report(e.scenario == 0
                 ? "hand-distance exercise, scenario 0: each hand brightens toward the eyes"
                 : "hand-distance exercise, scenario 1: a sphere grows with the hands' distance");
      nextReport_ = now;
    }
    // The tolerance absorbs rounding in the clock. Adding the interval to the due time, not to the
    // current time, keeps the lines on a steady beat.
    if (now + 1e-9 >= nextReport_) {
      nextReport_ += kReportEvery;
      report(e.scenario == 0 ? brightnessLine() : sphereLine());
    }
    trace();
  }

  std::string traceHeader() const override {
    // The scenario decides the columns here and again in every row, so it must not change during a
    // run. Both places have to list the same values in the same order.
    return exercise->scenario == 0 ? "time,left_brightness,right_brightness,sound_volume"
                                   : "time,hand_distance,sphere_scale,sphere_x,sphere_y,sphere_z";
  }
  void writeTraceRow(std::ostream& out) const override {
    const ORVESSA& e = *exercise;
    if (e.scenario == 0) {
      out << formatLine(",%.4f,%.4f,%.4f", static_cast<double>(brightness(0)),
                        static_cast<double>(brightness(1)), static_cast<double>(e.AS->volume()));
    } else {
      // The sphere is set only by the sphere scene, so it may be read only in this branch.
      const Vector3 p = e.Sphere->position();
      out << formatLine(",%.4f,%.4f,%.4f,%.4f,%.4f", static_cast<double>(handDistance()),
                        static_cast<double>(e.Sphere->localScale().x), static_cast<double>(p.x),
                        static_cast<double>(p.y), static_cast<double>(p.z));
    }
  }
  void reportFinal() override {
    report("final: " + (exercise->scenario == 0 ? brightnessLine() : sphereLine()));
  }

 private:
  // Index 0 is the left hand and 1 the right, the order in which build fills the list. The value
  // is the opacity on that renderer's material, read back rather than worked out again.
  float brightness(int i) const {
    return exercise->smrs[static_cast<std::size_t>(i)]->material()->getFloat("_Opacity");
  }
  // Measured between the hand mesh objects, which get no offset of their own from the anchors, so
  // this is the distance between the anchors and not between the palms.
  float handDistance() const {
    return (exercise->smrs[0]->transform().position() - exercise->smrs[1]->transform().position())
        .magnitude();
  }
  std::string brightnessLine() const {
    return formatLine("brightness: left hand %.2f, right hand %.2f; sound volume %.2f",
                      static_cast<double>(brightness(0)), static_cast<double>(brightness(1)),
                      static_cast<double>(exercise->AS->volume()));
  }
  std::string sphereLine() const {
    // The scale is printed as metres because the sphere has no parent and its mesh is made with a
    // radius of 0.5: a scale of 0.4 is 0.4 m across.
    return formatLine("sphere %.2f m across, hands %.2f m apart",
                      static_cast<double>(exercise->Sphere->localScale().x),
                      static_cast<double>(handDistance()));
  }

  double nextReport_ = -1;
};

// What the shared build made, for a scene to extend; the references point to objects that live in
// the world.
struct HandsSetUp {
  UserRig user;
  HandModel left, right;
  ORVESSA& exercise;
};

// The part both scenes share. It leaves the exercise's sphere unset, so a caller that asks for
// scenario 1 must supply one before the first frame.
HandsSetUp build(World& w, int scenario, const char* user, Color skinTop, Color skinBottom) {
  w.service<RunReport>().naturalSeconds = kExerciseSeconds;
  addStartUp(w);
  makeCalmSurroundings(w, {0.25f, 0.27f, 0.3f, 1}, {0.35f, 0.4f, 0.6f, 1});
  UserRig rig = makeUserRig(w);
  // Both hands are given this one material, so the colours and the outline are set only once.
  engine::Material& skin = exerciseMaterial(w, exercises::kHandShader, Color::white(), "Hands");
  skin.setColor("_ColorTop", skinTop);
  skin.setColor("_ColorBottom", skinBottom);
  skin.setColor("_OutlineColor", {0.9f, 0.95f, 1, 1});
  skin.setFloat("_OutlineOpacity", 0.8f);
  HandModel left = makeHandModel(w, rig.left.transform(), true, skin);
  HandModel right = makeHandModel(w, rig.right.transform(), false, skin);

  SceneObject& object = w.createObject("ORVESSA");
  auto& sound = object.addComponent<engine::AudioSource>();
  sound.setClip(makeTone(w, "glow", 220, 6));
  sound.setLoop(true);
  sound.setPlayOnAwake(true);
  auto& exercise = object.addComponent<ORVESSA>();
  // Left before right: the reporter's indices and column names rely on this order.
  exercise.smrs = {left.renderer, right.renderer};
  exercise.AS = sound;
  exercise.eye = rig.head.transform();
  exercise.scenario = scenario;

  loadDefaultUser(w, user);
  auto& reporter = w.createObject("HandsReporter").addComponent<HandsReporter>();
  reporter.exercise = exercise;
  return {rig, left, right, exercise};
}

}  // namespace

void buildHandsScene(World& w) {
  // Greys from black to white: the brightness the exercise writes replaces them.
  build(w, 0, "hands.json", Color::white(), {0.8f, 0.8f, 0.8f, 1});
}

void buildHandsSphereScene(World& w) {
  // Skin tones here, since this scenario reports the sphere and not the hands' brightness.
  HandsSetUp s = build(w, 1, "hands_sphere.json", {1.0f, 0.82f, 0.7f, 1}, {0.85f, 0.62f, 0.5f, 1});
  SceneObject& sphere = makeShape(w, "Sphere", nullptr, engine::createSphereMesh(w, 0.5f, 32, 20),
                                  glowMaterial(w, {0.45f, 0.55f, 1, 0.8f}, 0.9f, "Sphere"));
  SceneObject& core = makeShape(w, "Core", &sphere.transform(), engine::createSphereMesh(w),
                                glowMaterial(w, {0.5f, 0.4f, 1, 0.5f}, 0, "SphereCore"));
  // As a child of the sphere the core grows with it and stays at 0.45 of its size: in a sphere 0.4
  // m across it measures 0.18 m.
  core.transform().setLocalScale(Vector3::one() * 0.45f);
  // Starts at no size, so nothing shows until the exercise gives it a scale.
  sphere.transform().setLocalScale(Vector3::zero());
  s.exercise.Sphere = sphere.transform();
  s.exercise.coefficient = 0.7f;
}

}  // namespace scenes
