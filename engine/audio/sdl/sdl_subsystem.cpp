/*
 * Starts SDL's audio subsystem and keeps the outcome as a flag and a text.
 */
#include "engine/audio/sdl/sdl_subsystem.h"

#include <SDL.h>

namespace engine::sdl {

std::string lastError() {
  const char* e = SDL_GetError();
  return (e && *e) ? std::string(e) : std::string("unknown SDL error");
}

AudioSubsystem::AudioSubsystem() {
  SDL_ClearError();
  ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!ok_) error_ = "SDL audio is unavailable (" + lastError() + ")";
}

AudioSubsystem::~AudioSubsystem() {
  // A failed start took no count, so there is none to give back.
  if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine::sdl
