// The sound service: owns the output back end (an SDL device when the world's platform has SDL
// audio and one opens, otherwise the null output), keeps the enabled sources, and once per frame
// mixes them for the output and advances their play positions by the frame time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/core/world.h"

namespace engine {

class AudioSource;

class Audio : public System {
 public:
  explicit Audio(World& world);
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  std::string outputName() const { return output_->name(); }
  // Replaces the back end (null restores the null output); mixing restarts at this frame.
  void setOutput(std::unique_ptr<AudioOutput> output);

  // Late in the frame, so sources started anywhere in it are heard at once.
  int order() const override { return 100; }
  void endOfFrame() override;

  // Sources join while enabled.
  void add(AudioSource& source);
  void remove(AudioSource& source);

 private:
  World& world_;
  std::unique_ptr<AudioOutput> output_;
  std::vector<AudioSource*> sources_;
  std::vector<float> mix_;
  double mixedSeconds_ = 0.0;     // game time covered since the output was set
  std::int64_t mixedFrames_ = 0;  // output frames handed over in that time
};

}  // namespace engine
