// Holds SDL's audio subsystem up while alive (SDL counts the holders), so every open device
// keeps it. Private to the SDL back end; the header is SDL-free.
#pragma once

#include <string>

namespace engine::sdl {

class AudioSubsystem {
 public:
  AudioSubsystem();
  ~AudioSubsystem();
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  std::string error_;
};

// SDL's last error, or a stand-in when it has none.
std::string lastError();

}  // namespace engine::sdl
