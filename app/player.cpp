#include "app/player.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "engine/ui/pointer.h"
#include "scenes/run_report.h"
#include "xr/scene_model/scene_model.h"
#include "xr/sim/simulated_headset.h"

namespace app {

namespace {
// Without a bound a run would never end.
}  // namespace

bool Player::selectScene(const Options& options, std::string& error) {
  auto& scenes = world_.scenes();
  if (scenes.sceneCount() == 0) {
    error = "the build list is empty";
    return false;
  }
  if (options.scene.empty()) {
    scene_ = 0;
    return true;
  }
  int index = scenes.indexOf(options.scene);
  if (index < 0) {
    int n = -1;
    const char* end = options.scene.data() + options.scene.size();
    auto [ptr, ec] = std::from_chars(options.scene.data(), end, n);
    if (ec == std::errc() && ptr == end && n >= 0 && n < scenes.sceneCount()) index = n;
  }
  if (index < 0) {
    std::string names;
    for (int i = 0; i < scenes.sceneCount(); ++i) {
      names += (i ? ", " : "") + std::to_string(i) + " " + scenes.sceneName(i);
    }
    error = "no scene '" + options.scene + "' in the build list (" + names + ")";
    return false;
  }
  scene_ = index;
  return true;
}

bool Player::applyPlatform(const Options& options, std::string& error) {
  if (!options.room.empty() &&
      !world_.service<xr::SceneModel>().loadRoomFile(options.room, error)) {
    return false;
  }
  if (!options.user.empty() &&
      !world_.service<xr::SimulatedHeadset>().loadTimeline(options.user, error)) {
    return false;
  }
  if (!options.mic.empty() &&
      !world_.service<engine::Microphone>().useFileMicrophone(options.mic, &error)) {
    return false;
  }
  // In a window the person at the keyboard is the user, unless a timeline was given.
  if (options.window && options.user.empty())
    world_.service<xr::SimulatedHeadset>().useKeyboardMouse();
  // In a window the mouse points at what it is over, as the gaze does.
  if (options.window) world_.service<engine::Pointer>().setMouseEnabled(true);
  return true;
}

bool Player::start(const Options& options, std::ostream* timeline, std::string& error) {
  // The sound device opens before the scene can switch the log off, so that the one line saying
  // what stands in for a missing device is seen.
  if (world_.platform().audio == engine::AudioBackend::Sdl) world_.service<engine::Audio>();
  auto& report = world_.service<scenes::RunReport>();
  report.out = timeline;
  report.closeTrace();
  if (!options.trace.empty()) {
    if (!report.openTrace(options.trace, error)) return false;
    // Kept here too: a scene that loads another closes the run's trace for the later scenes.
    trace_ = report.trace;
    tracePath_ = options.trace;
  }
  world_.loadSceneNow(scene_);
  return applyPlatform(options, error);
}

RunSummary Player::run(const Options& options, const std::function<bool()>& afterFrame) {
  using Clock = std::chrono::steady_clock;

  const double fixedDt = 1.0 / options.fps;
  const long frameLimit = options.frames ? *options.frames : -1;
  // Without a limit of its own a run lasts as long as the scene does; a window stays open until
  // it is closed.
  const bool natural = !options.frames && !options.seconds && !options.window;
  const auto& report = world_.service<scenes::RunReport>();
  const auto start = Clock::now();
  auto last = start;
  RunSummary s;
  while (!world_.application().quitRequested()) {
    if (frameLimit >= 0 && s.frames >= frameLimit) break;
    if (options.seconds && world_.time().timeAsDouble() >= *options.seconds - 1e-9) break;
    if (natural &&
        (report.runEnded() || world_.time().timeAsDouble() >= report.naturalSeconds - 1e-9)) {
      break;
    }
    double dt = fixedDt;
    if (options.realtime || options.window) {
      const int target = world_.application().targetFrameRate();
      const double period = target > 0 ? 1.0 / target : fixedDt;
      const auto due = last + std::chrono::duration<double>(period);
      std::this_thread::sleep_until(due);
      const auto now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    world_.step(static_cast<float>(dt));
    ++s.frames;
    if (afterFrame && !afterFrame()) break;
  }
  world_.service<scenes::RunReport>().finished.invoke();
  s.gameSeconds = world_.time().timeAsDouble();
  s.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  return s;
}

bool Player::finishTrace(std::string& error) {
  if (!trace_) return true;
  trace_->flush();
  if (*trace_) return true;
  error = "could not write all of the trace file '" + tracePath_ + "'";
  return false;
}

void printSummary(std::ostream& out, const std::string& scene, const RunSummary& s) {
  char line[256];
  const double speed = s.wallSeconds > 0 ? s.gameSeconds / s.wallSeconds : 0.0;
  std::snprintf(
      line, sizeof line,
      "scene '%s': ran %ld frames, %.3f s of game time in %.3f s of wall time (%.0fx real time)\n",
      scene.c_str(), s.frames, s.gameSeconds, s.wallSeconds, speed);
  out << line;
}

}  // namespace app
