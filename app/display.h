// What the player shows when the world's platform draws with GL: the user's view in a window, or,
// headless, PNG snapshots of the left and right eye at chosen times. Either makes an OpenGL
// context and installs it as the world's renderer before the scene is built.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/gl/image.h"

namespace engine {
class GlRenderer;
class World;
}  // namespace engine

namespace app {

struct Options;

class Display {
 public:
  // Null when the platform's drawing is null; null with `error` set when it is GL and no context
  // can be made.
  static std::unique_ptr<Display> create(engine::World& world, const Options& options,
                                         std::string& error);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // After a frame: shows it in the window (and passes its events on) or writes the snapshots that
  // are due. False when the window was closed or a snapshot could not be written. Snapshots are
  // read back at once and encoded on a worker thread, off the frame loop; a failed write shows
  // at the next frame or at finish().
  bool afterFrame(std::string& error);
  // Waits until every snapshot taken is on disk; false with `error` when one could not be written.
  bool finish(std::string& error);
  int snapshotsWritten() const { return written_; }

 private:
  Display(engine::World& world, std::unique_ptr<engine::GlRenderer> renderer,
          const Options& options);
  bool pumpWindowEvents();
  bool writeSnapshot(double time, std::string& error);

  bool snapshotDue(double time) const;
  // The first write error of the worker, or empty.
  std::string writeError();
  void encodeLoop();

  struct PendingPng {
    std::string path;
    engine::Image image;
  };

  engine::World& world_;
  std::unique_ptr<engine::GlRenderer> renderer_;
  double frameTime_;
  std::string directory_;
  std::vector<double> times_;  // chosen times, in ascending order
  double every_ = 0;
  double nextEvery_ = 0;
  std::size_t nextTime_ = 0;
  int written_ = 0;

  std::mutex mutex_;  // guards the members below
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<PendingPng> queue_;
  std::vector<engine::Image> spare_;  // written pictures, their buffers kept for the next
  bool encoding_ = false;             // the worker holds a picture it took off the queue
  bool stopping_ = false;
  std::string writeError_;
  std::thread worker_;  // started at the first snapshot
};

}  // namespace app
