#include "app/display.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/options.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"

namespace app {

std::unique_ptr<Display> Display::create(engine::World& world, const Options& options,
                                         std::string& error) {
  if (world.platform().drawing != engine::DrawingBackend::Gl) return nullptr;
  std::unique_ptr<engine::GlRenderer> renderer;
  if (options.window) {
    renderer = engine::GlRenderer::createWindow(world, "mindful", 1024, 512, error);
  } else {
    std::error_code ec;
    std::filesystem::create_directories(options.snapshots, ec);
    if (ec) {
      error = "cannot make the snapshot folder " + options.snapshots + ": " + ec.message();
      return nullptr;
    }
    renderer = engine::GlRenderer::createHeadless(world, error);
  }
  if (!renderer) return nullptr;
  return std::unique_ptr<Display>(new Display(world, std::move(renderer), options));
}

Display::Display(engine::World& world, std::unique_ptr<engine::GlRenderer> renderer,
                 const Options& options)
    : world_(world),
      renderer_(std::move(renderer)),
      directory_(options.snapshots),
      times_(options.snapshotTimes),
      every_(options.snapshotEvery) {
  frameTime_ = 1.0 / options.fps;
  std::sort(times_.begin(), times_.end());
  // Headless, the GPU draws only the frames a snapshot is taken after.
  if (!renderer_->hasWindow()) renderer_->backend()->setDrawing(snapshotDue(frameTime_));
}

bool Display::snapshotDue(double time) const {
  return (nextTime_ < times_.size() && time + 1e-9 >= times_[nextTime_]) ||
         (every_ > 0 && time + 1e-9 >= nextEvery_);
}

Display::~Display() = default;

bool Display::pumpWindowEvents() { return engine::pumpSdlEvents(world_.service<engine::Input>()); }

bool Display::writeSnapshot(double time, std::string& error) {
  const struct {
    engine::StereoEye eye;
    const char* name;
  } eyes[] = {{engine::StereoEye::Left, "left"}, {engine::StereoEye::Right, "right"}};
  for (const auto& e : eyes) {
    engine::Image image;
    if (!renderer_->readEye(e.eye, image)) {
      error = std::string("cannot read back the ") + e.name + " eye";
      return false;
    }
    char name[64];
    std::snprintf(name, sizeof name, "snapshot_%07.2fs_%s.png", time, e.name);
    const std::string path = (std::filesystem::path(directory_) / name).string();
    if (!engine::writePng(path, image, error)) return false;
    std::printf("%8.2f s  snapshot %s\n", time, path.c_str());
  }
  ++written_;
  return true;
}

bool Display::afterFrame(std::string& error) {
  if (renderer_->hasWindow()) {
    renderer_->present();
    return pumpWindowEvents();
  }
  const double now = world_.time().timeAsDouble();
  const bool due = snapshotDue(now);
  while (nextTime_ < times_.size() && now + 1e-9 >= times_[nextTime_]) ++nextTime_;
  while (every_ > 0 && nextEvery_ <= now + 1e-9) nextEvery_ += every_;
  if (due && !writeSnapshot(now, error)) return false;
  renderer_->backend()->setDrawing(snapshotDue(now + frameTime_));
  return true;
}

}  // namespace app
