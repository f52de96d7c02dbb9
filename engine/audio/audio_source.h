// A sound emitter on a scene object: plays a clip (once or looping) at a volume, plus
// fire-and-forget one-shots. Play positions advance in game time, so a clip "has played"
// after its length of frame time whether or not a sound device is listening.
#pragma once

#include <span>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Audio;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  // Settings only; the copy starts silent and registers itself when enabled.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  AudioClip* clip() const { return clip_.get(); }
  // Changing the clip stops the current playback.
  void setClip(Ref<AudioClip> clip);
  float volume() const { return volume_; }
  void setVolume(float volume);  // clamped to 0..1
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  // Starts the clip whenever the source becomes enabled; off unless set.
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }

  // From the clip's start, also when already playing. Needs an enabled source with a clip.
  void play();
  void stop();  // also drops the one-shots
  // The main clip only; one-shots do not count.
  bool isPlaying() const { return playing_; }
  // Seconds into the clip; 0 when stopped.
  float time() const { return static_cast<float>(time_); }
  void setTime(float seconds);  // wrapped into the clip's length

  // Plays `clip` over whatever else is playing, at volume() × volumeScale, without looping.
  void playOneShot(Ref<AudioClip> clip, float volumeScale = 1.0f);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class Audio;

  struct OneShot {
    Ref<AudioClip> clip;
    double time;
    float volume;
  };

  // Called by the mixer once per frame: first adds this frame's sound, then moves on.
  void mix(std::span<float> stereo, int rate) const;
  void advance(double seconds);

  Ref<AudioClip> clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool playOnAwake_ = false;
  bool playing_ = false;
  double time_ = 0.0;
  std::vector<OneShot> oneShots_;
  Audio* audio_ = nullptr;  // set while enabled
};

}  // namespace engine
