// What the world runs on: which back ends serve sound and drawing, and the data root the shipped
// rooms, user timelines and streaming assets are read from. The player builds it from its options,
// tests from their fixture; the engine reads nothing from the environment to choose.
#pragma once

#include <string>

namespace engine {

// Sound: SDL devices, or none (sources still advance in game time).
enum class AudioBackend { Null, Sdl };
// Drawing: OpenGL (window or headless), or the recording null back end.
enum class DrawingBackend { Null, Gl };

struct Platform {
  AudioBackend audio = AudioBackend::Null;
  DrawingBackend drawing = DrawingBackend::Null;
  // Holds rooms/, users/ and StreamingAssets/; empty when the world has no data.
  std::string dataPath;
};

}  // namespace engine
