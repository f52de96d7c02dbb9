#include "scenes/showcase_reporter.h"

#include <cstdio>
#include <ostream>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_settings.h"
#include "scenes/run_report.h"

namespace scenes {

namespace {

std::string format(const char* pattern, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

std::string nameOf(const engine::Material* m) { return m ? "'" + m->name() + "'" : "none"; }

}  // namespace

void ThrownRock::awake() {
  if (ShowcaseReporter* r = reporter.get()) r->rockThrown(sceneObject());
}

std::vector<const ShowcaseReporter::Line*> ShowcaseReporter::find(const std::string& prefix) const {
  std::vector<const Line*> found;
  for (const Line& line : lines_) {
    if (line.text.rfind(prefix, 0) == 0) found.push_back(&line);
  }
  return found;
}

void ShowcaseReporter::awake() {
  auto& run = world().service<RunReport>();
  finished_ = run.finished.addListener([self = engine::Ref<ShowcaseReporter>(this)] {
    if (self && !self->ended_) {
      self->report(format("run stopped: %d rocks thrown", self->rocks_));
    }
  });
  if (!run.tracePath.empty()) {
    trace_ = std::make_shared<std::ofstream>(run.tracePath);
    if (!*trace_) {
      world().logger().error("Cannot write the trace file " + run.tracePath);
      trace_.reset();
    } else {
      *trace_ << "time,panel_alpha,sky_index,decal_z,decal_volume,title_outline,rocks,"
                 "attracted_particles,follower_y\n";
    }
  }
}

void ShowcaseReporter::rockThrown(engine::SceneObject& rock) { newRocks_.emplace_back(rock); }

void ShowcaseReporter::report(std::string text) {
  const double now = world().time().timeAsDouble();
  if (std::ostream* out = world().service<RunReport>().out) {
    *out << format("%8.2f s", now) << "  " << text << "\n";
  }
  lines_.push_back({now, std::move(text)});
}

void ShowcaseReporter::watchSky() {
  engine::Material* sky = world().service<engine::RenderSettings>().skybox();
  const auto& input = world().service<engine::Input>();
  const bool q = input.getKeyDown(engine::Key::Q), e = input.getKeyDown(engine::Key::E);
  const char* keys = q && e ? "Q and E" : q ? "Q" : e ? "E" : "no key";
  if (!skyKnown_) {
    skyKnown_ = true;
    sky_ = sky;
    return;
  }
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
    if (!rock) continue;
    ++rocks_;
    const engine::Vector3 at = rock->transform().position();
    const double away =
        thrower
            ? static_cast<double>(engine::Vector3::distance(at, thrower->transform().position()))
            : 0.0;
    report(format("rock %d thrown from (%.1f, %.1f, %.1f), %.1f m from the user", rocks_,
                  static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                  away));
    if (rocks_ == rocksToWatch) endAt_ = now + linger;
  }
  newRocks_.clear();

  watchSky();

  if (const engine::CanvasGroup* group = panel.get(); group && !panelGone_ && group->alpha() <= 0) {
    panelGone_ = true;
    report("the following panel has faded out");
  }

  if (trace_) writeTraceRow();

  if (endAt_ >= 0 && now + 1e-9 >= endAt_) {
    ended_ = true;
    report(format("showcase over: %d rocks thrown", rocks_));
    world().service<RunReport>().endRun();
    if (trace_) trace_->flush();
  }
}

void ShowcaseReporter::writeTraceRow() {
  const auto f = [](float v) { return static_cast<double>(v); };
  *trace_ << format(
      "%.4f,%.3f,%d,%.3f,%.3f,%.3f,%d,%d,%.3f\n", world().time().timeAsDouble(),
      panel ? f(panel->alpha()) : 0.0, skySwitch ? skySwitch->currentMatIndex : -1,
      decal ? f(decal->transform().position().z) : 0.0, decalSound ? f(decalSound->volume()) : 0.0,
      title ? f(title->outlineWidth()) : 0.0, rocks_, attractor ? attractor->activeParticles() : 0,
      follower ? f(follower->transform().position().y) : 0.0);
}

void ShowcaseReporter::onDestroy() {
  world().service<RunReport>().finished.removeListener(finished_);
  if (trace_) trace_->flush();
}

}  // namespace scenes
