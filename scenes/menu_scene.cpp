/*
 * Builds the menu and reports what the user does in it. buildMenuScene places one button per entry
 * of kChoices on an arc; makeButton gives each its look, its clip, a collider for the gaze and a
 * SceneLoad, and wires the pointer's enter and exit events to that SceneLoad. From there the
 * SceneLoad holds the dwell and load state, and the buttons tell the reporter nothing.
 * MenuReporter polls each SceneLoad once a frame, compares it with what it saw the frame before
 * and prints the changes. Once the world has a load pending, it asks for the run to end on that
 * load.
 */
#include "scenes/menu_scene.h"

#include <ostream>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/ui/pointer.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_text.h"
#include "exercises/scene_load.h"
#include "scenes/arc_reporter.h"
#include "scenes/exercise_assets.h"
#include "scenes/run_report.h"
#include "scenes/scene_assets.h"
#include "scenes/scene_load_watch.h"
#include "scenes/user_rig.h"

namespace scenes {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using engine::World;

namespace {

struct Choice {
  // Both the button's object name, and so its name in reports and trace columns, and the key that
  // makeButton looks up in the world's scene list; it has to match a scene's name there.
  const char* scene;
  const char* label;
  // Used in full for the halo and at 55% for the face, so the white-hot part of a shown button is
  // the glow behind it.
  Color color;
};
// Left to right.
const Choice kChoices[] = {
    {"portal", "Portal", {0.55f, 0.35f, 0.95f, 1}},
    {"breathing", "Breathing", {0.3f, 0.65f, 1, 1}},
    {"hands", "Bright hands", {0.9f, 0.85f, 0.7f, 1}},
    {"hands-sphere", "Hand sphere", {0.5f, 0.6f, 1, 1}},
    {"sphere", "Energy sphere", {0.2f, 0.85f, 0.9f, 1}},
    {"flight", "Flight", {0.45f, 0.9f, 0.45f, 1}},
    {"tunnel", "Tunnel of light", {1, 0.85f, 0.45f, 1}},
};
constexpr float kArcRadius = 1.6f;     // metres from the user
// At a radius of 1.6 m, 16° puts neighbouring centres 2 · 1.6 · sin 8° ≈ 0.445 m apart. The
// colliders are 0.34 m wide, so about 0.1 m stays free between them and the gaze meets one button
// at a time. A smaller step or radius eats into that gap.
constexpr float kArcStepDegrees = 16;  // between neighbouring buttons
constexpr float kShowSeconds = 0.35f;

// Reports the gaze entering and leaving each button, the choice committed, the click and the
// load it asks for.
class MenuReporter : public ArcReporter {
 public:
  std::vector<Ref<SceneLoad>> buttons;

 protected:
  void awake() override {
    ArcReporter::awake();
    // One state per button under the same index. lateUpdate reads states_[i] without a check, so
    // buttons must be filled before this runs and must not grow afterwards.
    states_.assign(buttons.size(), {});
  }
  void lateUpdate() override {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const SceneLoad* b = buttons[i].get();
      // A button that is gone is skipped but keeps its slot, so the others still match their
      // states.
      if (b == nullptr) continue;
      State& s = states_[i];
      const std::string name = "'" + b->sceneObject().name() + "'";
      if (b->isShown() && !s.shown) report("gaze enters " + name + ": its sound plays, it shows");
      // s.dwell still holds the previous frame's value, so the line gives the dwell reached before
      // the gaze left, even if the exit has already changed the button's own timer.
      if (!b->isShown() && s.shown) {
        report(
            formatLine("gaze leaves %s after %.2f s", name.c_str(), static_cast<double>(s.dwell)));
      }
      // Latched and not cleared again, so a dwell that stays over the limit, or passes it a second
      // time, is printed once.
      if (b->dwellTime() >= SceneLoad::kCommitSeconds && !s.committed) {
        s.committed = true;
        report(formatLine("%s committed after %.2f s of dwelling", name.c_str(),
                          static_cast<double>(b->dwellTime())));
      }
      if (b->loadStarted() && !s.loading) {
        s.loading = true;
        // The times here are fixed words, not measurements; they have to be changed by hand if
        // SceneLoad's timing changes.
        report(b->WaitForClick ? name + " clicked at 4.5 s: the click plays, the scene loads in 1 s"
                               : name + " loads its scene at 4.5 s");
      }
      // Stored last, since the comparisons above need the values of the frame before.
      s.shown = b->isShown();
      s.dwell = b->dwellTime();
    }
    const int pending = world().scenes().pendingLoad();
    // A negative index means that no load is pending; 0 is a scene like any other. The flag keeps
    // the request from being reported, and the end of the run from being asked for, on each later
    // frame.
    if (pending >= 0 && !loadReported_) {
      loadReported_ = true;
      report(formatLine("scene load requested: build index %d ('%s')", pending,
                        world().scenes().sceneName(pending).c_str()));
      world().service<SceneLoadWatch>().endRunOnLoad();
    }
    trace();
  }

  // The columns must agree in number and order with writeTraceRow: the target, then one dwell per
  // button. The time is not written there, which is why a row begins with a comma.
  std::string traceHeader() const override {
    std::string header = "time,gaze_target";
    for (const auto& b : buttons) header += "," + b->sceneObject().name() + "_dwell";
    return header;
  }
  void writeTraceRow(std::ostream& out) const override {
    const engine::PointerEvents* target =
        world().service<engine::Pointer>().target(engine::PointerSource::Gaze);
    out << "," << (target ? target->sceneObject().name() : std::string("none"));
    for (const auto& b : buttons) out << formatLine(",%.4f", static_cast<double>(b->dwellTime()));
  }
  void reportFinal() override { report("final: no scene chosen yet"); }

 private:
  struct State {
    bool shown = false;
    bool committed = false;
    bool loading = false;
    float dwell = 0;
  };
  std::vector<State> states_;
  bool loadReported_ = false;
};

// A button: its face and label grow toward the user while "show" is true, a halo lights behind.
SceneLoad& makeButton(World& w, const Choice& c, float degrees, engine::Mesh& quad,
                      engine::AudioClip& hover, engine::AudioClip& click) {
  SceneObject& button = w.createObject(c.scene);
  const Quaternion facing = Quaternion::euler(0, degrees, 0);
  // The offset is turned by the same rotation as the button, so its +z points away from the arc's
  // centre and −z back toward the user. At 0° the button stands at (0, 1.6, 1.6); at 48° at about
  // (1.19, 1.6, 1.07).
  button.transform().setPositionAndRotation(
      Vector3(0, 1.6f, 0) + facing * Vector3(0, 0, kArcRadius), facing);
  // On the button itself and not on the face, so the target keeps its size while the clip enlarges
  // the face and pulls it forward.
  button.addComponent<engine::BoxCollider>().setSize({0.34f, 0.22f, 0.03f});

  SceneObject& halo = makeShape(w, "Halo", &button.transform(), quad,
                                glowMaterial(w, c.color, 0, std::string(c.label) + " halo"));
  halo.transform().setLocalPosition({0, 0, 0.01f});
  halo.transform().setLocalScale(Vector3::zero());
  SceneObject& face = makeShape(
      w, "Face", &button.transform(), quad,
      makeMaterial(w, "Mindful/Unlit", {c.color.r * 0.55f, c.color.g * 0.55f, c.color.b * 0.55f, 1},
                   c.label));
  face.transform().setLocalScale({0.32f, 0.2f, 1});
  // The label hangs under the face, whose scale would stretch it. Dividing by that scale cancels
  // it: 0.32 · (0.001 / 0.32) = 0.001, so 320 units span the face's 0.32 m. When the face grows to
  // 0.4 × 0.25 the label grows with it, 1.25 times both ways.
  makeTextPanel(w, "Label", &face.transform(), {0, 0, -0.005f}, {320, 200}, 48, c.label)
      .sceneObject()
      .transform()
      .parent()
      ->setLocalScale({0.001f / 0.32f, 0.001f / 0.2f, 0.001f});

  // The keys find their objects by the names "Face" and "Halo" given above. The keys at 0 repeat
  // the scales set there; if they differed, the button would jump when the clip takes hold.
  engine::AnimationClip& show = w.createAsset<engine::AnimationClip>();
  show.setName(std::string(c.label) + " show");
  show.addScaleKey("Face", 0, {0.32f, 0.2f, 1});
  show.addScaleKey("Face", kShowSeconds, {0.4f, 0.25f, 1});
  show.addPositionKey("Face", 0, Vector3::zero());
  show.addPositionKey("Face", kShowSeconds, {0, 0, -0.08f});
  show.addScaleKey("Halo", 0, Vector3::zero());
  show.addScaleKey("Halo", kShowSeconds, {0.5f, 0.34f, 1});
  auto& animator = button.addComponent<engine::Animator>();
  animator.addParameter("show", engine::AnimatorControllerParameterType::Bool);
  animator.addClip(show, engine::ClipPlayback::TwoState, "show");

  auto& sound = button.addComponent<engine::AudioSource>();
  sound.setClip(hover);
  auto& load = button.addComponent<SceneLoad>();
  load.sceneNumber = w.scenes().indexOf(c.scene);
  load.WaitForClick = true;
  load.Click = click;
  auto& events = button.addComponent<engine::PointerEvents>();
  // The listener holds a Ref and tests it on each call, so an event that comes after the SceneLoad
  // is gone does nothing.
  events.onEnter.addListener([b = Ref<SceneLoad>(load)] {
    if (b) b->OnPointerEnter();
  });
  events.onExit.addListener([b = Ref<SceneLoad>(load)] {
    if (b) b->OnPointerExit();
  });
  return load;
}

}  // namespace

void buildMenuScene(World& w) {
  w.service<RunReport>().naturalSeconds = 30;
  addStartUp(w);
  makeCalmSurroundings(w, {0.22f, 0.22f, 0.26f, 1}, {0.45f, 0.5f, 0.7f, 1});
  makeUserRig(w);
  engine::Mesh& quad = engine::createQuadMesh(w);
  engine::AudioClip& hover = makeTone(w, "hover", 660, 0.3f);
  engine::AudioClip& click = makeTone(w, "click", 1320, 0.15f);

  std::vector<Ref<SceneLoad>> buttons;
  // Centres the arc on straight ahead: seven buttons give −16 · 6 / 2 = −48°, and the last stands
  // at −48 + 16 · 6 = 48°. With an even number the middle would fall between two buttons.
  const float first = -kArcStepDegrees * (static_cast<float>(std::size(kChoices)) - 1) / 2;
  for (std::size_t i = 0; i < std::size(kChoices); ++i) {
    buttons.emplace_back(makeButton(w, kChoices[i], first + kArcStepDegrees * static_cast<float>(i),
                                    quad, hover, click));
  }
  makeTextPanel(w, "Title", nullptr, {0, 2.05f, 1.55f}, {1400, 120}, 64,
                "Look at an exercise to begin", {0.9f, 0.92f, 1, 1});

  loadDefaultUser(w, "menu.json");
  auto& reporter = w.createObject("MenuReporter").addComponent<MenuReporter>();
  reporter.buttons = buttons;
}

}  // namespace scenes
