/*
 * Assembles paced breathing and palming around one user rig and narrates both. Each frame the
 * reporter reads the state of BreatheControl and Palming, compares it with what it remembered from
 * the frame before and reports the changes; it alters neither exercise. Palming held long enough
 * makes a scene load pending, at which the reporter asks for the run to end on that load.
 */
#include "scenes/breathing_scene.h"

#include <ostream>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/ui_text.h"
#include "exercises/breathe_control.h"
#include "exercises/exercise_shaders.h"
#include "exercises/palming.h"
#include "scenes/arc_reporter.h"
#include "scenes/exercise_assets.h"
#include "scenes/hand_model.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_load_watch.h"
#include "scenes/user_rig.h"
#include "xr/hand.h"

namespace scenes {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using engine::World;

namespace {

// Reports the breaths as they start, the cues going, palming starting and breaking, and the
// load of the first scene.
class BreathingReporter : public ArcReporter {
 public:
  Ref<BreatheControl> breathing;
  Ref<Palming> palming;

 protected:
  // The checks compare with a stored value and then update it, so that a change is reported once.
  // Both references must be set before the first call, as they are used without a test.
  void lateUpdate() override {
    const BreatheControl& b = *breathing;
    if (!started_) {
      started_ = true;
      report("paced breathing starts: 16 s at the out-breath rate before the first in-breath");
    }
    // counter_ begins at 0, so an opening phase 0 passes without a line here; the message above
    // covers it. The seconds and volumes in these texts are fixed words and must be kept in step
    // with BreatheControl.
    if (b.prev_counter != counter_) {
      counter_ = b.prev_counter;
      report(b.breathe ? "in-breath starts: cue 'cold' shown, sound 'in' at volume 0.40"
                       : "out-breath starts: cue 'heat' shown, sound 'out' at volume 0.80");
    }
    reportCue(*b.cold, coldShown_, "cold");
    reportCue(*b.heat, heatShown_, "heat");

    const Palming& p = *palming;
    const bool now = p.timeWatch > 0;
    if (now && !palming_) {
      report(
          formatLine("palming starts: both palm rays on the eyes, palms %.2f m apart and %.2f m "
                     "from the eyes; %s",
                     static_cast<double>(p.dist0), static_cast<double>(p.dist1 + p.dist2),
                     p.AS->isPlaying() ? "its sound plays" : "its sound stays silent"));
      faded_ = false;
    }
    // Reported once per palming: faded_ is cleared at the start of each one.
    if (now && !faded_ && p.timeWatch >= 5) {
      faded_ = true;
      report("hands faded in (opacity 1.00 after 5 s of palming)");
    }
    // timeWatch has already dropped out of the palming range here, so the length comes from
    // lastWatch_, saved on the frame before. Saving the new value before this test would lose it.
    if (!now && palming_) {
      report(formatLine("palming broken after %.2f s: %s", static_cast<double>(lastWatch_),
                        !p.watch ? "a palm ray left the eyes" : "the palms moved away"));
    }
    palming_ = now;
    lastWatch_ = p.timeWatch;

    // A negative index means that no load is pending. loadReported_ keeps the request from being
    // announced again on the following frames while it stays pending.
    const int pending = world().scenes().pendingLoad();
    if (pending >= 0 && !loadReported_) {
      loadReported_ = true;
      report(formatLine("%.2f s of palming: scene load requested, build index %d ('%s')",
                        static_cast<double>(p.timeWatch), pending,
                        world().scenes().sceneName(pending).c_str()));
      world().service<SceneLoadWatch>().endRunOnLoad();
    }
    trace();
  }

  // Names and order must match writeTraceRow: 'time' is followed by 13 columns, for the 13 values
  // written there.
  std::string traceHeader() const override {
    return "time,breath_time,counter,breathe,cold_shown,heat_shown,sound_volume,watch,closer,"
           "dist0,dist1,dist2,time_watch,hand_opacity";
  }
  // The row starts with a comma because the time column comes before these values.
  void writeTraceRow(std::ostream& out) const override {
    const BreatheControl& b = *breathing;
    const Palming& p = *palming;
    out << formatLine(",%.4f,%d,%d,%d,%d,%.3f,%d,%d,%.4f,%.4f,%.4f,%.4f,%.4f",
                      static_cast<double>(b.time), b.counter, b.breathe ? 1 : 0, shown(*b.cold),
                      shown(*b.heat), static_cast<double>(b.AS ? b.AS->volume() : 0),
                      p.watch ? 1 : 0, p.closer ? 1 : 0, static_cast<double>(p.dist0),
                      static_cast<double>(p.dist1), static_cast<double>(p.dist2),
                      static_cast<double>(p.timeWatch),
                      static_cast<double>(p.Lr->material()->getFloat("_Opacity")));
  }
  void reportFinal() override {
    const BreatheControl& b = *breathing;
    report(formatLine("final: breath phase %d (%s), %.2f s of palming", b.counter,
                      b.breathe ? "in-breath" : "out-breath",
                      static_cast<double>(palming->timeWatch)));
  }

 private:
  // A cue counts as shown while it sits at its parent's origin; moved away from there it counts as
  // hidden.
  static int shown(const SceneObject& cue) {
    return cue.transform().localPosition() == Vector3::zero() ? 1 : 0;
  }
  // Only the change to hidden is reported, since the line for a new breath already names the cue
  // that appears.
  void reportCue(const SceneObject& cue, bool& wasShown, const char* name) {
    const bool now = shown(cue) != 0;
    if (wasShown && !now) report(std::string("cue '") + name + "' hidden");
    wasShown = now;
  }

  bool started_ = false;
  int counter_ = 0;
  bool coldShown_ = false, heatShown_ = false;
  bool palming_ = false, faded_ = false, loadReported_ = false;
  float lastWatch_ = 0;
};

// A cue: a glowing orb with its drifting motes and its word beneath.
SceneObject& makeCue(World& w, const char* name, engine::Transform& parent, Color color,
                     const char* word, engine::Mesh& sphere, engine::Material& motes) {
  // The cue itself stays at local zero, the position that shown() tests for. Its place in the room
  // comes from the BreathCues parent; a local offset set on the cue to move it would make it read
  // as hidden.
  SceneObject& cue = w.createObject(name, &parent);
  SceneObject& orb = makeShape(w, "Orb", &cue.transform(), sphere,
                               glowMaterial(w, color, 0.8f, std::string(name) + "Glow"));
  orb.transform().setLocalScale(Vector3::one() * 0.28f);
  SceneObject& core = makeShape(w, "Core", &cue.transform(), sphere,
                                glowMaterial(w, color * 0.6f, 0, std::string(name) + "Core"));
  core.transform().setLocalScale(Vector3::one() * 0.12f);
  SceneObject& sparkle = makeParticles(w, "Motes", &cue.transform(), motes, color, 24);
  auto& ps = *sparkle.getComponent<engine::ParticleSystem>();
  // At a speed of 0.12 for 2.5 s, a mote drifts about 0.3 m from where it starts.
  ps.setStartSpeed(0.12f);
  ps.setStartLifetime(2.5f);
  ps.setStartSize(0.025f);
  makeTextPanel(w, "Word", &cue.transform(), {0, -0.26f, 0}, {400, 90}, 56, word, color);
  return cue;
}

}  // namespace

void buildBreathingScene(World& w) {
  w.service<RunReport>().naturalSeconds = 120;
  addStartUp(w);
  makeCalmSurroundings(w, {0.32f, 0.3f, 0.36f, 1}, {0.55f, 0.5f, 0.75f, 1});
  UserRig user = makeUserRig(w, 0.02f);

  engine::Mesh& sphere = engine::createSphereMesh(w);
  engine::Material& motes = softParticles(w, "Motes");

  // The cues hang at eye height a little over a metre ahead.
  SceneObject& cues = w.createObject("BreathCues");
  cues.transform().setPosition({0, 1.55f, 1.3f});
  SceneObject& cold =
      makeCue(w, "cold", cues.transform(), {0.35f, 0.7f, 1, 1}, "breathe in", sphere, motes);
  SceneObject& heat =
      makeCue(w, "heat", cues.transform(), {1, 0.55f, 0.2f, 1}, "breathe out", sphere, motes);

  SceneObject& breathObject = w.createObject("BreatheControl");
  breathObject.addComponent<engine::AudioSource>();
  auto& breathing = breathObject.addComponent<BreatheControl>();
  breathing.cold = cold;
  breathing.heat = heat;
  // The in-breath tone is given 10 and the out-breath tone 16; the 16 agrees with the seconds the
  // reporter announces for the opening phase.
  breathing._in = makeTone(w, "in", 196, 10);
  breathing._out = makeTone(w, "out", 147, 16);

  // The hands, faded by palming, and the eyes the palms cover: a target on the head.
  engine::Material& skin =
      exerciseMaterial(w, exercises::kHandShader, {1, 1, 1, 1}, "PalmingHands");
  skin.setColor("_ColorTop", {1.0f, 0.82f, 0.7f, 1});
  skin.setColor("_ColorBottom", {0.85f, 0.62f, 0.5f, 1});
  skin.setColor("_OutlineColor", {1, 0.95f, 0.8f, 1});
  skin.setFloat("_OutlineOpacity", 0.6f);
  // Both models are given the same skin material, and the trace reads the opacity from the left
  // hand alone.
  HandModel left = makeHandModel(w, user.left.transform(), true, skin);
  HandModel right = makeHandModel(w, user.right.transform(), false, skin);
  SceneObject& eyes = w.createObject("Eyes", &user.head.transform());
  // This layer and the LM mask set on Palming below belong together: with another layer here, the
  // mask would no longer select this box. As a child of the head, the box moves and turns with it.
  eyes.setLayer(engine::Layers::kEyes);
  eyes.transform().setLocalPosition({0, 0, 0.01f});
  eyes.addComponent<engine::BoxCollider>().setSize({0.16f, 0.07f, 0.04f});

  SceneObject& palmingObject = w.createObject("Palming");
  auto& palmingSound = palmingObject.addComponent<engine::AudioSource>();
  palmingSound.setClip(makeTone(w, "warmth", 110, 8));
  auto& palming = palmingObject.addComponent<Palming>();
  palming.L = left.palm;
  palming.R = right.palm;
  palming.Lr = left.renderer;
  palming.Rr = right.renderer;
  palming.handMeshL = left.mesh;
  palming.handMeshR = right.mesh;
  palming.LM = engine::layerBit(engine::Layers::kEyes);
  palming.hideMR = true;
  palming.T = makeTextPanel(w, "PalmingReadout", nullptr, {0, 1.08f, 1.3f}, {500, 50}, 28, "",
                            {0.8f, 0.8f, 0.85f, 1});

  loadDefaultUser(w, "breathing.json");

  auto& reporter = w.createObject("BreathingReporter").addComponent<BreathingReporter>();
  reporter.breathing = breathing;
  reporter.palming = palming;
}

}  // namespace scenes
