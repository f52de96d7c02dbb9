/*
 * Plays one main clip and any number of overlapping one-shots for a scene object. Enabling
 * registers the source with the Audio service, which each frame has the sources mix their voices,
 * if the output takes sound, and then advance. mix only reads the play positions and advance alone
 * moves them on, so sounds also run out on time when nothing is mixed.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

double clipSeconds(const AudioClip& clip) {
  return static_cast<double>(clip.samples()) / static_cast<double>(clip.frequency());
}

// Adds one voice to interleaved stereo, resampling the clip linearly to the output rate. Mono
// clips go to both sides; of wider clips the first two channels are heard.
void mixVoice(const AudioClip& clip, double startSeconds, bool loop, float volume,
              std::span<float> stereo, int rate) {
  if (volume <= 0.0f) return;
  const std::span<const float> data = clip.data();
  const auto channels = static_cast<std::size_t>(clip.channels());
  const auto samples = static_cast<double>(clip.samples());
  // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output moves by 0.5.
  const double step = static_cast<double>(clip.frequency()) / rate;
  double pos = startSeconds * clip.frequency();
  for (std::size_t j = 0; j + 1 < stereo.size(); j += 2, pos += step) {
    if (pos >= samples) {
      if (!loop) break;
      pos = std::fmod(pos, samples);
    }
    const auto i = static_cast<std::size_t>(pos);
    const auto frac = static_cast<float>(pos - static_cast<double>(i));
    std::size_t next = i + 1;
    // In a loop the last sample blends into the first, which keeps the seam smooth.
    if (static_cast<double>(next) >= samples) next = loop ? 0 : i;  // the tail holds its last value
    const float* a = &data[i * channels];
    const float* b = &data[next * channels];
    const float left = a[0] + (b[0] - a[0]) * frac;
    const float right = channels > 1 ? a[1] + (b[1] - a[1]) * frac : left;
    // Added, not assigned, since all voices share the buffer; Audio clamps the sum once every
    // source has mixed.
    stereo[j] += left * volume;
    stereo[j + 1] += right * volume;
  }
}

}  // namespace

// Copies the settings but no playback: the copy starts silent, without one-shots, and unregistered
// until it is enabled.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      volume_(other.volume_),
      loop_(other.loop_),
      playOnAwake_(other.playOnAwake_) {}

// Audio holds plain pointers, so a source must leave its list before it goes. audio_ is null if
// the source was disabled or the service went first.
AudioSource::~AudioSource() {
  if (audio_) audio_->remove(*this);
}

void AudioSource::setClip(Ref<AudioClip> clip) {
  // Setting the same clip again leaves it playing; a different one stops everything, one-shots
  // included.
  if (clip_ == clip) return;
  stop();
  clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) { volume_ = mathf::clamp01(volume); }

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    world().logger().warning("AudioSource on '" + sceneObject().name() +
                             "': cannot play while disabled or inactive");
    return;
  }
  if (!clip_) {
    world().logger().warning("AudioSource on '" + sceneObject().name() + "' has no clip to play");
    return;
  }
  playing_ = true;
  // Calling play on a playing source starts it over.
  time_ = 0.0;
}

void AudioSource::stop() {
  playing_ = false;
  time_ = 0.0;
  oneShots_.clear();
}

void AudioSource::setTime(float seconds) {
  const AudioClip* c = clip_.get();
  if (!c) return;
  // Negative times become 0 and long ones wrap: 2.5 s in a 2 s clip is 0.5 s.
  time_ = std::fmod(std::max(static_cast<double>(seconds), 0.0), clipSeconds(*c));
}

// Runs beside the main clip and is ended by stop. The scale may exceed 1, and the source's volume
// is applied while mixing, so later changes to it reach running shots.
void AudioSource::playOneShot(Ref<AudioClip> clip, float volumeScale) {
  if (!isActiveAndEnabled() || !clip) return;
  oneShots_.push_back({std::move(clip), 0.0, std::max(volumeScale, 0.0f)});
}

void AudioSource::onEnable() {
  audio_ = &world().service<Audio>();
  audio_->add(*this);
  if (playOnAwake_) play();
}

void AudioSource::onDisable() {
  stop();
  if (audio_) audio_->remove(*this);
  audio_ = nullptr;
}

void AudioSource::mix(std::span<float> stereo, int rate) const {
  if (playing_) {
    if (const AudioClip* c = clip_.get()) mixVoice(*c, time_, loop_, volume_, stereo, rate);
  }
  for (const OneShot& shot : oneShots_) {
    if (const AudioClip* c = shot.clip.get()) {
      mixVoice(*c, shot.time, false, volume_ * shot.volume, stereo, rate);
    }
  }
}

// Called after mix, so a sound started this frame is heard from its beginning. fmod copes with a
// frame longer than the whole loop.
void AudioSource::advance(double seconds) {
  if (playing_) {
    const AudioClip* c = clip_.get();
    if (c) time_ += seconds;
    if (!c) {
      playing_ = false;
      time_ = 0.0;
    } else if (const double length = clipSeconds(*c); time_ >= length) {
      if (loop_) {
        time_ = std::fmod(time_, length);
      } else {
        playing_ = false;
        time_ = 0.0;
      }
    }
  }
  // The predicate also moves each shot on, once per element, before deciding whether it has ended.
  std::erase_if(oneShots_, [seconds](OneShot& shot) {
    const AudioClip* c = shot.clip.get();
    shot.time += seconds;
    return !c || shot.time >= clipSeconds(*c);
  });
}

}  // namespace engine
