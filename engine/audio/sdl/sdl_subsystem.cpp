#include "engine/audio/sdl/sdl_subsystem.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>

namespace engine::sdl {

namespace {

void quietLog(void* /*userdata*/, int /*category*/, SDL_LogPriority /*priority*/,
              const char* /*message*/) {}

// ALSA's error handler type: file, line, function, error code, then a printf format.
extern "C" void quietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                          const char* /*format*/, ...) {}
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

// A machine without a sound card makes SDL and the ALSA library it loads report every device
// they try on the console; what went wrong comes back through SDL_GetError instead, and the
// sound service says once what it fell back to. ALSA is reached the way SDL reaches it, by
// loading it at run time; it stays loaded (SDL keeps using it) and the handler stays set.
void quietLibraries() {
  static const bool done = [] {
    SDL_LogSetOutputFunction(quietLog, nullptr);
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
      if (auto set =
              reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(quietAlsa);
      }
    }
    return true;
  }();
  (void)done;
}

}  // namespace

std::string lastError() {
  const char* e = SDL_GetError();
  return (e && *e) ? std::string(e) : std::string("unknown SDL error");
}

AudioSubsystem::AudioSubsystem() {
  quietLibraries();
  SDL_ClearError();
  ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!ok_) error_ = "SDL audio is unavailable (" + lastError() + ")";
}

AudioSubsystem::~AudioSubsystem() {
  if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine::sdl
