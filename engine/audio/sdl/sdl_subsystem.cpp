#include "engine/audio/sdl/sdl_subsystem.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace engine::sdl {

std::string lastError() {
  const char* e = SDL_GetError();
  return (e && *e) ? std::string(e) : std::string("unknown SDL error");
}

bool audioDevicesAllowed() {
  const char* mode = std::getenv("MINDFUL_AUDIO");
  return mode == nullptr || std::string_view(mode) != "null";
}

AudioSubsystem::AudioSubsystem() {
  SDL_ClearError();
  ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!ok_) error_ = "SDL audio is unavailable (" + lastError() + ")";
}

AudioSubsystem::~AudioSubsystem() {
  if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine::sdl
