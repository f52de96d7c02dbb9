/*
 * Builds a world where two palm colliders drive an exercise that makes a glowing sphere between
 * the hands, with a tone, a status panel and a reporter around it. The builder makes the rig and
 * hands first, hangs a palm on each, then hands the exercise its palms, sphere template,
 * thresholds and sound; the panel fills in the exercise's display fields. The reporter holds a
 * reference to the exercise, compares its state with copies from the previous frame, and turns the
 * differences into report lines and trace rows.
 */
#include "scenes/sphere_scene.h"

#include <ostream>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "exercises/energy_sphere.h"
#include "exercises/exercise_shaders.h"
#include "portal_experience/orb_controller.h"
#include "scenes/arc_reporter.h"
#include "scenes/exercise_assets.h"
#include "scenes/hand_model.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/user_rig.h"
#include "xr/hand.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::World;
using phase = EnergySphere::phase;

namespace {

// Reports each phase change with the step count, each squeeze counted, and each sphere made or
// released.
class SphereReporter : public ArcReporter {
 public:
  // Must be set before the first lateUpdate, which dereferences it unchecked; the scene builder
  // assigns it right after adding the component.
  Ref<EnergySphere> exercise;

 protected:
  void lateUpdate() override {
    const EnergySphere& e = *exercise;
    if (!started_) {
      started_ = true;
      report(
          formatLine("energy sphere: far %.2f m, middle %.2f m, close %.2f m; %d squeezes finish "
                     "a sphere",
                     static_cast<double>(e.far), static_cast<double>(e.middle),
                     static_cast<double>(e.close), e.steps));
    }
    SceneObject* current = e.CurrentSphere.get();
    // A direct swap from one sphere to another counts as a new sphere, with no release line for
    // the old one. The remembered pointer is only compared, never dereferenced, so it may outlive
    // its object.
    if (current != nullptr && current != current_) {
      ++spheres_;
      report("sphere " + std::to_string(spheres_) + " made between the palms at " +
             current->transform().position().toString());
    } else if (current == nullptr && current_ != nullptr) {
      // The count rises only when a sphere is made, so the release carries the same number as the
      // making.
      report("sphere " + std::to_string(spheres_) + " released where it floats");
    }
    current_ = current;
    // Only a rise is reported. When the step falls, say from 3 to 0, the copy below follows
    // silently, so the next squeeze, 0 to 1, is reported again.
    if (e.step > step_) report(formatLine("squeeze counted: step %d", e.step));
    step_ = e.step;
    // The copy starts at empty, so an exercise that begins in that phase prints nothing until it
    // leaves it.
    if (e._phase != phase_) {
      phase_ = e._phase;
      // Highlight is scaled by ten to a percentage: 4.5 prints as 45%.
      report(formatLine("phase %s (step %d, shine %.0f%%, palms %s m apart)",
                        EnergySphere::phaseName(e._phase), e.step,
                        static_cast<double>(e.highlight * 10), distance(e.d).c_str()));
    }
    trace();
  }

  // The order here must match the values in writeTraceRow, which has no names to check against.
  std::string traceHeader() const override {
    return "time,d,phase,step,highlight,multiplier,sphere_scale,as_volume,as_target";
  }
  // The row opens with a comma because the leading time column is not written here. With no
  // current sphere, or one without an orbController, the missing values are written as 0, keeping
  // the number of columns constant.
  void writeTraceRow(std::ostream& out) const override {
    const EnergySphere& e = *exercise;
    const SceneObject* s = e.CurrentSphere.get();
    const orbController* orb = s ? s->getComponent<orbController>() : nullptr;
    out << formatLine(",%.4f,%d,%d,%.4f,%.4f,%.4f,%.4f,%.4f", static_cast<double>(e.d),
                      static_cast<int>(e._phase), e.step, static_cast<double>(e.highlight),
                      static_cast<double>(orb ? orb->multiplier : 0),
                      static_cast<double>(s ? s->transform().localScale().x : 0),
                      static_cast<double>(e.AS->volume()), static_cast<double>(e.ASvolume));
  }
  void reportFinal() override {
    const EnergySphere& e = *exercise;
    report(
        formatLine("final: phase %s, %d squeezes on the current sphere, shine %.0f%%, %d sphere%s "
                   "made",
                   EnergySphere::phaseName(e._phase), e.step, static_cast<double>(e.highlight * 10),
                   spheres_, spheres_ == 1 ? "" : "s"));
  }

 private:
  // An infinite distance is spelled out as a word instead of being formatted as a number.
  static std::string distance(float d) {
    return std::isinf(d) ? std::string("infinitely") : formatLine("%.2f", static_cast<double>(d));
  }

  bool started_ = false;
  const SceneObject* current_ = nullptr;
  int spheres_ = 0;
  int step_ = 0;
  phase phase_ = phase::empty;
};

// The collider across a palm on its own layer, named after that layer (the other palm's ray
// looks for it), its up axis out of the palm, with the line the palm's ray draws.
engine::Collider& makePalm(World& w, HandModel& hand, const char* name, int layer,
                           engine::Material& line) {
  SceneObject& palm = w.createObject(name, &hand.palm);
  palm.setLayer(layer);
  // Turns the local up axis onto the palm's forward axis, so the box's thin side, 0.01 along y,
  // points out of the palm.
  palm.transform().setLocalRotation(Quaternion::fromToRotation(Vector3::up(), Vector3::forward()));
  auto& box = palm.addComponent<engine::BoxCollider>();
  box.setSize({0.085f, 0.01f, 0.09f});
  auto& ray = palm.addComponent<engine::LineRenderer>();
  ray.setWidth(0.003f);
  ray.setSharedMaterial(line);
  return box;
}

// The sphere's template: an energy orb (a core whose opacity and a shell whose colour follow
// its strength, and its particles) with a collider.
SceneObject& makeSphereTemplate(World& w) {
  // Core and shell share one mesh and are scaled under the template: 0.03 × 0.8 = 0.024 for the
  // core and 0.03 × 1.25 = 0.0375 for the shell, so the shell encloses the core and both grow with
  // the root's scale.
  SceneObject& t = w.createTemplate("EnergyOrb");
  t.transform().setLocalScale(Vector3::one() * 0.03f);
  t.addComponent<engine::SphereCollider>();
  t.addComponent<EnergySphereVizualizer>();
  engine::Mesh& sphere = engine::createSphereMesh(w, 0.5f, 32, 20);
  SceneObject& core = makeShape(w, "Core", &t.transform(), sphere,
                                glowMaterial(w, {0.55f, 0.85f, 1, 1}, 0.4f, "OrbCore"));
  SceneObject& shell = makeShape(w, "Shell", &t.transform(), sphere,
                                 glowMaterial(w, {0, 0, 1, 0.05f}, 1, "OrbShell"));
  core.transform().setLocalScale(Vector3::one() * 0.8f);
  shell.transform().setLocalScale(Vector3::one() * 1.25f);
  SceneObject& sparks = makeParticles(w, "Sparks", &t.transform(), softParticles(w, "Sparks"),
                                      {0.3f, 0.6f, 1, 1}, 40);
  auto& ps = *sparks.getComponent<engine::ParticleSystem>();
  ps.setStartSize(0.012f);
  ps.setStartSpeed(0.08f);
  ps.setStartLifetime(0.8f);
  auto& orb = t.addComponent<orbController>();
  // The orb reaches core and shell through these references, so both children must exist with
  // their renderers before this point.
  orb.MR = *core.getComponent<engine::MeshRenderer>();
  orb.MR2 = *shell.getComponent<engine::MeshRenderer>();
  orb.targetColor = {0.3f, 0.6f, 1, 1};
  // The core shines through its opacity, which the orb keeps at a quarter of its strength.
  orb.MR->sharedMaterial()->setFloat("_Gain", 4);
  return t;
}

// Both anchors sit on the same point, so `size` is the element's full size whatever the parent's.
// `at` is the offset from that anchor to the element's pivot.
engine::RectTransform& placed(SceneObject& o, Vector2 anchor, Vector2 size, Vector2 at,
                              Vector2 pivot = {0.5f, 0.5f}) {
  auto& r = o.addComponent<engine::RectTransform>();
  r.setAnchorMin(anchor);
  r.setAnchorMax(anchor);
  r.setSizeDelta(size);
  r.setAnchoredPosition(at);
  r.setPivot(pivot);
  return r;
}

// The panel: the status text, the distance slider and the two threshold bars (the exercise
// sizes them: 100 units high, their widths showing the thresholds).
void makePanel(World& w, EnergySphere& e) {
  SceneObject& panel = w.createObject("Panel");
  panel.transform().setPosition({0.3f, 1.42f, 0.72f});
  panel.transform().setRotation(Quaternion::euler(22, 30, 0));
  // One panel unit becomes half a millimetre, so 440 by 480 units measure 0.22 by 0.24 m in the
  // world.
  panel.transform().setLocalScale(Vector3::one() * 0.0005f);
  panel.addComponent<engine::RectTransform>().setSizeDelta({440, 480});
  panel.addComponent<engine::Canvas>().setRenderMode(engine::RenderMode::WorldSpace);
  SceneObject& back = w.createObject("Back", &panel.transform());
  back.addComponent<engine::RectTransform>().stretch();
  back.addComponent<engine::UiImage>().setColor({0.05f, 0.07f, 0.15f, 0.75f});

  SceneObject& info = w.createObject("Info", &panel.transform());
  // Anchored and pivoted at the top centre, the text hangs from 16 to 196 units below the top
  // edge, that is 284 to 464 above the bottom. The slider below spans 250 to 274, the far bar 132
  // to 232 and the middle bar 20 to 120, so changing one height means checking its neighbours.
  placed(info, {0.5f, 1}, {400, 180}, {0, -16}, {0.5f, 1});
  auto& text = info.addComponent<engine::UiText>();
  text.setFontSize(34);
  text.setColor({0.85f, 0.92f, 1, 1});
  e.info = text;

  SceneObject& slider = w.createObject("Dist", &panel.transform());
  placed(slider, {0.5f, 0}, {400, 24}, {0, 262});
  slider.addComponent<engine::UiImage>().setColor({0.2f, 0.25f, 0.35f, 1});
  SceneObject& fill = w.createObject("Fill", &slider.transform());
  fill.addComponent<engine::RectTransform>().setSizeDelta({0, 0});  // the slider sets its anchors
  fill.addComponent<engine::UiImage>().setColor({1, 0.92f, 0.02f, 1});
  auto& dist = slider.addComponent<engine::Slider>();
  dist.setFillRect(*fill.getComponent<engine::RectTransform>());
  e.dist = dist;

  // The pivot at the lower left keeps a bar's left edge at x = 20 while its width changes. The
  // label is a child of the panel, not of the bar, so resizing the bar leaves it in place at the
  // right edge. The name serves as both object name and caption.
  auto bar = [&](const char* name, float y, Color color) -> engine::UiImage& {
    SceneObject& o = w.createObject(name, &panel.transform());
    placed(o, {0, 0}, {100, 100}, {20, y}, {0, 0});
    auto& image = o.addComponent<engine::UiImage>();
    image.setColor(color);
    SceneObject& label = w.createObject("Label", &panel.transform());
    placed(label, {1, 0}, {140, 100}, {-16, y}, {1, 0});
    auto& caption = label.addComponent<engine::UiText>();
    caption.setFontSize(26);
    caption.setAlignment(engine::TextAnchor::MiddleRight);
    caption.setColor(color);
    caption.setText(name);
    return image;
  };
  e._far = bar("far", 132, {0.3f, 0.6f, 1, 0.9f});
  e._middle = bar("middle", 20, {0.5f, 1, 0.6f, 0.9f});
}

}  // namespace

void buildSphereScene(World& w) {
  w.service<RunReport>().naturalSeconds = 27;  // the default user lets the hands down at 26 s
  addStartUp(w);
  makeCalmSurroundings(w, {0.2f, 0.22f, 0.28f, 1}, {0.3f, 0.32f, 0.5f, 1});
  UserRig user = makeUserRig(w);
  // Both hands share this one material, so a change to it shows on both.
  engine::Material& skin = exerciseMaterial(w, exercises::kHandShader, Color::white(), "Hands");
  skin.setColor("_ColorTop", {1.0f, 0.82f, 0.7f, 1});
  skin.setColor("_ColorBottom", {0.85f, 0.62f, 0.5f, 1});
  skin.setColor("_OutlineColor", {1, 0.95f, 0.85f, 1});
  skin.setFloat("_OutlineOpacity", 0.5f);
  HandModel left = makeHandModel(w, user.left.transform(), true, skin);
  HandModel right = makeHandModel(w, user.right.transform(), false, skin);
  engine::Material& line = makeMaterial(w, "Mindful/Unlit", Color::white(), "PalmRay");

  SceneObject& object = w.createObject("EnergySphere");
  auto& sound = object.addComponent<engine::AudioSource>();
  sound.setClip(makeTone(w, "charge", 262, 8));
  sound.setLoop(true);
  sound.setPlayOnAwake(true);
  // The tone loops from the start but silently, so it can swell by volume alone without the clip
  // being restarted. The trace logs this volume beside the exercise's ASvolume.
  sound.setVolume(0);
  auto& exercise = object.addComponent<EnergySphere>();
  exercise.left = makePalm(w, left, "LeftPalm", engine::Layers::kLeftPalm, line);
  exercise.right = makePalm(w, right, "RightPalm", engine::Layers::kRightPalm, line);
  exercise.SpherePrefab = makeSphereTemplate(w);
  // Palm distances in metres, from widest to narrowest; the reporter prints them in its first
  // line.
  exercise.far = 0.45f;
  exercise.middle = 0.28f;
  exercise.close = 0.12f;
  exercise.AS = sound;
  // Writes the text, slider and bar references into the exercise, so the exercise has to exist
  // first.
  makePanel(w, exercise);

  loadDefaultUser(w, "sphere.json");
  auto& reporter = w.createObject("SphereReporter").addComponent<SphereReporter>();
  reporter.exercise = exercise;
}

}  // namespace scenes
