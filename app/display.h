// What the player shows when the world's platform draws with GL: the user's view in a window, or,
// headless, PNG snapshots of the left and right eye at chosen times. Either makes an OpenGL
// context and installs it as the world's renderer before the scene is built.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
  // are due. False when the window was closed or a snapshot could not be written.
  bool afterFrame(std::string& error);
  int snapshotsWritten() const { return written_; }

 private:
  Display(engine::World& world, std::unique_ptr<engine::GlRenderer> renderer,
          const Options& options);
  bool pumpWindowEvents();
  bool writeSnapshot(double time, std::string& error);

  bool snapshotDue(double time) const;

  engine::World& world_;
  std::unique_ptr<engine::GlRenderer> renderer_;
  double frameTime_;
  std::string directory_;
  std::vector<double> times_;  // chosen times, in ascending order
  double every_ = 0;
  double nextEvery_ = 0;
  std::size_t nextTime_ = 0;
  int written_ = 0;
};

}  // namespace app
