// Where the mixer's sound goes: a sound device, nowhere (headless machines), or a recorder a
// test plugs in. The mixer hands over each frame's sound once the frame has run.
#pragma once

#include <span>
#include <string>

namespace engine {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::string name() const = 0;
  // Frames per second it takes; 0 means it takes no sound, so nothing is mixed for it.
  virtual int sampleRate() const = 0;
  // Interleaved stereo frames covering the frame that just ran.
  virtual void submit(std::span<const float> stereo) = 0;
};

}  // namespace engine
