/*
 * Shows each finished frame in a window or, headless, saves it as one PNG per eye when a snapshot
 * is due. The frame loop calls afterFrame, which reads the eyes back on its own thread and queues
 * the pictures; encodeLoop on the worker compresses and writes them. Both threads share the queue,
 * the spare buffers, the flags and the first write error under mutex_, with wake_ announcing work
 * and idle_ announcing that none is left. Call finish after the last frame to learn of late write
 * errors; the destructor also drains the queue but reports nothing.
 */
#include "app/display.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
  // Leaves `error` untouched, so main looks at the platform's drawing to tell this null from a
  // failed start.
  if (world.platform().drawing != engine::DrawingBackend::Gl) return nullptr;
  std::unique_ptr<engine::GlRenderer> renderer;
  if (options.window) {
    constexpr int kWidth = 1024, kHeight = 512;
    renderer = engine::GlRenderer::createWindow(world, "mindful", kWidth, kHeight, error);
    if (renderer && renderer->windowOffscreen()) {
      std::fprintf(stderr,
                   "mindful: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are "
                   "unset); drawing it off-screen, unseen\n");
    }
    // The mouse's rows are flipped with this height until the window reports a new size.
    world.service<engine::Input>().feed().setScreenSize(kWidth, kHeight);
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
  // nextTime_ only moves forward through this list. Unsorted, `--at 5,2` would hold back the
  // snapshot at 2 until 5 had passed.
  std::sort(times_.begin(), times_.end());
  // Headless, the GPU draws only the frames a snapshot is taken after.
  if (!renderer_->hasWindow()) renderer_->backend()->setDrawing(snapshotDue(frameTime_));
}

// The 1e-9 absorbs rounding in the summed frame times: a snapshot at 2 is due at 1.9999999995.
// nextEvery_ starts at 0, so with --every the first frame is due.
bool Display::snapshotDue(double time) const {
  return (nextTime_ < times_.size() && time + 1e-9 >= times_[nextTime_]) ||
         (every_ > 0 && time + 1e-9 >= nextEvery_);
}

Display::~Display() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot check the flag, miss the notify and then sleep
    // forever.
    stopping_ = true;
  }
  wake_.notify_all();
  // Not joinable when no snapshot was ever taken, as the thread starts with the first one.
  if (worker_.joinable()) worker_.join();
}

void Display::encodeLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping still writes what was taken: every printed snapshot reaches the disk.
    if (queue_.empty()) return;
    PendingPng png = std::move(queue_.front());
    queue_.pop_front();
    // Set before the lock is released; otherwise finish could see an empty queue and return while
    // the last picture is still being written.
    encoding_ = true;
    // Encoding runs unlocked so that the frame loop can go on queueing pictures.
    lock.unlock();
    std::string error;
    const bool ok = engine::writePng(png.path, png.image, error);
    lock.lock();
    spare_.push_back(std::move(png.image));
    encoding_ = false;
    // Keeps the first error only; the pictures after it are still tried.
    if (!ok && writeError_.empty()) writeError_ = error;
    if (queue_.empty()) idle_.notify_all();
  }
}

std::string Display::writeError() {
  std::lock_guard lock(mutex_);
  return writeError_;
}

bool Display::finish(std::string& error) {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !encoding_; });
  if (writeError_.empty()) return true;
  error = writeError_;
  return false;
}

bool Display::pumpWindowEvents() { return engine::pumpSdlEvents(world_.service<engine::Input>()); }

bool Display::writeSnapshot(double time, std::string& error) {
  const struct {
    engine::StereoEye eye;
    const char* name;
  } eyes[] = {{engine::StereoEye::Left, "left"}, {engine::StereoEye::Right, "right"}};
  for (const auto& e : eyes) {
    engine::Image image;
    {
      // A picture the worker has written gives its buffer to the next one.
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        image = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!renderer_->readEye(e.eye, image)) {
      error = std::string("cannot read back the ") + e.name + " eye";
      return false;
    }
    char name[64];
    // Zero padding makes the names sort by time: 2.5 gives snapshot_0002.50s_left.png.
    std::snprintf(name, sizeof name, "snapshot_%07.2fs_%s.png", time, e.name);
    const std::string path = (std::filesystem::path(directory_) / name).string();
    // Opened here so that a file that cannot be made fails now, as it would if it were written
    // now, and no snapshot is reported that is not written.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
    std::fclose(file);
    {
      std::lock_guard lock(mutex_);
      queue_.push_back({path, std::move(image)});
    }
    wake_.notify_one();
    // The notify above may come before the thread exists. Nothing is lost, because encodeLoop
    // tests the queue before it sleeps.
    if (!worker_.joinable()) worker_ = std::thread([this] { encodeLoop(); });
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
  if (std::string failed = writeError(); !failed.empty()) {
    error = std::move(failed);
    return false;
  }
  const double now = world_.time().timeAsDouble();
  // Asked before the loops below move past the due times. A frame at 3 with 1, 2 and 3 still
  // pending takes one snapshot and passes all three.
  const bool due = snapshotDue(now);
  while (nextTime_ < times_.size() && now + 1e-9 >= times_[nextTime_]) ++nextTime_;
  while (every_ > 0 && nextEvery_ <= now + 1e-9) nextEvery_ += every_;
  if (due && !writeSnapshot(now, error)) return false;
  // Drawing has to be switched before the next frame is rendered, so its time is predicted from
  // the fixed frame time.
  renderer_->backend()->setDrawing(snapshotDue(now + frameTime_));
  return true;
}

}  // namespace app
