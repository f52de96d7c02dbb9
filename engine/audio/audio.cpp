#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_output.h"
#include "engine/audio/sdl/sdl_playback.h"

namespace engine {

namespace {
// Room for a long frame at a high device rate before the mix buffer has to grow.
constexpr std::size_t kReservedMixFloats = 48000;
}  // namespace

Audio::Audio(World& world) : world_(world) {
  if (world_.platform().audio == AudioBackend::Sdl) {
    std::string error;
    output_ = sdl::openPlayback(error);
    if (!output_) world_.logger().info("Audio: " + error + "; sound stays silent");
  }
  if (!output_) output_ = std::make_unique<NullAudioOutput>();
  mix_.reserve(kReservedMixFloats);
}

Audio::~Audio() {
  // Sources outliving the service (they normally go first) must not call back into it.
  for (AudioSource* s : sources_) s->audio_ = nullptr;
}

void Audio::setOutput(std::unique_ptr<AudioOutput> output) {
  output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
  mixedSeconds_ = 0.0;
  mixedFrames_ = 0;
}

void Audio::add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
    sources_.push_back(&source);
  }
}

void Audio::remove(AudioSource& source) { std::erase(sources_, &source); }

void Audio::endOfFrame() {
  const double dt = world_.time().deltaTime();
  if (const int rate = output_->sampleRate(); rate > 0) {
    // Frames are counted from the total time so fractions carry over and none drift.
    mixedSeconds_ += dt;
    const std::int64_t target = std::llround(mixedSeconds_ * rate);
    const auto frames = static_cast<std::size_t>(std::max<std::int64_t>(target - mixedFrames_, 0));
    mixedFrames_ = target;
    mix_.assign(frames * 2, 0.0f);
    for (const AudioSource* s : sources_) s->mix(mix_, rate);
    for (float& v : mix_) v = std::clamp(v, -1.0f, 1.0f);
    output_->submit(mix_);
  }
  for (AudioSource* s : sources_) s->advance(dt);
}

}  // namespace engine
