// Facts about the running application: whether it plays, on which platform, where its
// streaming data lives, and the frame rate it asks for.
#pragma once

#include <string>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, LinuxEditor };

class Application {
 public:
  bool isPlaying() const { return playing_; }
  void setPlaying(bool playing) { playing_ = playing; }
  bool isEditor() const { return platform_ == RuntimePlatform::LinuxEditor; }

  RuntimePlatform platform() const { return platform_; }
  // Tests run the Android paths by setting this.
  void setPlatform(RuntimePlatform platform) { platform_ = platform; }

  const std::string& streamingAssetsPath() const { return streamingAssetsPath_; }
  void setStreamingAssetsPath(std::string path) { streamingAssetsPath_ = std::move(path); }

  // −1 asks for the platform's default rate.
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  bool playing_ = true;
  RuntimePlatform platform_ = RuntimePlatform::LinuxPlayer;
  std::string streamingAssetsPath_;
  int targetFrameRate_ = -1;
  bool quitRequested_ = false;
};

}  // namespace engine
