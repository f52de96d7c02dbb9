/*
 * Follows the showcase once a frame and reports its events. A new rock announces itself from
 * ThrownRock's awake, which only queues it; lateUpdate then measures, counts and reports the
 * queue, checks the sky and the panel, traces the frame and decides whether the run is over. After
 * that ended_ silences all further updates.
 */
#include "scenes/showcase_reporter.h"

#include <cstdio>
#include <ostream>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_settings.h"
#include "scenes/run_report.h"

namespace scenes {

namespace {

std::string nameOf(const engine::Material* m) { return m ? "'" + m->name() + "'" : "none"; }

}  // namespace

// Runs while the copy is still being made, before it has its place, so it hands over the object
// and reads nothing from it.
void ThrownRock::awake() {
  if (ShowcaseReporter* r = reporter.get()) r->rockThrown(sceneObject());
}

void ShowcaseReporter::reportFinal() {
  // Only for a run cut short; one that ended by itself has already printed its total.
  if (!ended_) report(formatLine("run stopped: %d rocks thrown", rocks_));
}

std::string ShowcaseReporter::traceHeader() const {
  return "time,panel_alpha,sky_index,decal_z,decal_volume,title_outline,rocks,"
         "attracted_particles,follower_y";
}

void ShowcaseReporter::rockThrown(engine::SceneObject& rock) { newRocks_.emplace_back(rock); }

void ShowcaseReporter::watchSky() {
  engine::Material* sky = world().service<engine::RenderSettings>().skybox();
  const auto& input = world().service<engine::Input>();
  const bool q = input.getKeyDown(engine::Key::Q), e = input.getKeyDown(engine::Key::E);
  const char* keys = q && e ? "Q and E" : q ? "Q" : e ? "E" : "no key";
  // The first call only records the starting sky, so that it is not reported as a switch.
  if (!skyKnown_) {
    skyKnown_ = true;
    sky_ = sky;
    return;
  }
  // Two switches in one frame cancel out, as in index 0 to 1 and back to 0, and leave no
  // difference to see. The key test in the next branch catches that case.
  if (sky != sky_.get()) {
    report(std::string("skybox switched to ") + nameOf(sky) + " (" + keys + ")");
  } else if (q && e && skySwitch && !skySwitch->materials.empty()) {
    report("Q and E together: the skybox switched twice and stays " + nameOf(sky));
  }
  sky_ = sky;
}

void ShowcaseReporter::lateUpdate() {
  if (ended_) return;
  const double now = world().time().timeAsDouble();
  // Placed and pushed by now: they are made, placed and pushed in one step.
  for (const engine::Ref<engine::SceneObject>& rock : newRocks_) {
    // A rock destroyed before this point is neither counted nor reported.
    if (!rock) continue;
    ++rocks_;
    const engine::Vector3 at = rock->transform().position();
    const double away =
        thrower
            ? static_cast<double>(engine::Vector3::distance(at, thrower->transform().position()))
            : 0.0;
    report(formatLine("rock %d thrown from (%.1f, %.1f, %.1f), %.1f m from the user", rocks_,
                      static_cast<double>(at.x), static_cast<double>(at.y),
                      static_cast<double>(at.z), away));
    // Equality, so later rocks do not push the end back: a second rock at 55 s ends the run at 57
    // s.
    if (rocks_ == rocksToWatch) endAt_ = now + linger;
  }
  newRocks_.clear();

  watchSky();

  if (const engine::CanvasGroup* group = panel.get(); group && !panelGone_ && group->alpha() <= 0) {
    panelGone_ = true;
    report("the following panel has faded out");
  }

  // Before the end check, so the closing frame is traced too.
  trace();

  if (endAt_ >= 0 && now + 1e-9 >= endAt_) {
    ended_ = true;
    report(formatLine("showcase over: %d rocks thrown", rocks_));
    endRun();
  }
}

// Supplies the eight columns after time, hence the leading comma. Missing objects write 0, or -1
// for the sky index.
void ShowcaseReporter::writeTraceRow(std::ostream& out) const {
  const auto f = [](float v) { return static_cast<double>(v); };
  out << formatLine(
      ",%.3f,%d,%.3f,%.3f,%.3f,%d,%d,%.3f", panel ? f(panel->alpha()) : 0.0,
      skySwitch ? skySwitch->currentMatIndex : -1, decal ? f(decal->transform().position().z) : 0.0,
      decalSound ? f(decalSound->volume()) : 0.0, title ? f(title->outlineWidth()) : 0.0, rocks_,
      attractor ? attractor->activeParticles() : 0,
      follower ? f(follower->transform().position().y) : 0.0);
}

}  // namespace scenes
