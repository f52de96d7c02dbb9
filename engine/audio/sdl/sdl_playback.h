// The SDL playback back end: the default sound device, fed from a queue. The header is
// SDL-free; only the back end's sources include SDL.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_output.h"

namespace engine::sdl {

// Null with `error` when no device opens.
std::unique_ptr<AudioOutput> openPlayback(std::string& error);

}  // namespace engine::sdl
