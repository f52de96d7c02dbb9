#include "app/player.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "scenes/run_report.h"
#include "xr/scene_model/scene_model.h"
#include "xr/sim/simulated_headset.h"

namespace app {

namespace {
// Without a bound a run would never end.
constexpr long kDefaultFrames = 720;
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
  return true;
}

bool Player::start(const Options& options, std::ostream* timeline, std::string& error) {
  auto& report = world_.service<scenes::RunReport>();
  report.out = timeline;
  report.tracePath = options.trace;
  world_.loadSceneNow(scene_);
  return applyPlatform(options, error);
}

RunSummary Player::run(const Options& options, const std::function<bool()>& afterFrame) {
  using Clock = std::chrono::steady_clock;

  const double fixedDt = 1.0 / options.fps;
  const long frameLimit =
      options.frames ? *options.frames : (options.seconds ? -1 : kDefaultFrames);
  const auto start = Clock::now();
  auto last = start;
  RunSummary s;
  while (!world_.application().quitRequested()) {
    if (frameLimit >= 0 && s.frames >= frameLimit) break;
    if (options.seconds && world_.time().timeAsDouble() >= *options.seconds - 1e-9) break;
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
