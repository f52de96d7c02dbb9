// The zone-limited flight: the same arm steering as `fly`, with force and speed cap set by the
// zone the rig is in (`inside` and `wall` slow, `outside` free), as `trigger` volumes report it;
// and its own narration sequence, which plays two clips, starts the flight, shows the avatar,
// switches off the mirrored body and loops a third clip.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "engine/math/vector.h"

namespace engine {
class AudioClip;
class AudioSource;
class SkinnedMeshRenderer;
}  // namespace engine
namespace xr {
class BodyTracking;
}

class Zumbrel : public engine::Component {
 public:
  enum class pos : std::int32_t { inside = 0, wall = 1, outside = 2 };

  bool ready = false;
  engine::Ref<engine::SkinnedMeshRenderer> me;
  engine::Ref<engine::SkinnedMeshRenderer> wrapper;
  engine::Ref<engine::AudioSource> AS;
  engine::Ref<engine::Transform> left;
  engine::Ref<engine::Transform> right;
  engine::Ref<engine::Transform> head;
  engine::Vector3 SP;
  float ang = 0;
  engine::Ref<xr::BodyTracking> LMO;
  engine::Ref<engine::AudioClip> first;
  engine::Ref<engine::AudioClip> gul;
  engine::Ref<engine::AudioClip> second;
  float speedUp = 10;
  pos _pos = pos::inside;
  float coeffTorque = 0.01f;

  void Inside() { _pos = pos::inside; }
  void Wall() { _pos = pos::wall; }
  void Outside() { _pos = pos::outside; }

  engine::Sequence MainThread();

  static const char* posName(pos p);

 protected:
  void start() override;
  void update() override;

 private:
  void play(const engine::Ref<engine::AudioClip>& clip, bool loop);
};

// A trigger volume that reports the rig (its collider tagged "Player") entering and leaving it:
// the inner volume (`inside`) reports Inside on entry and Wall on exit, any other volume Wall on
// entry and Outside on exit.
class trigger : public engine::Component {
 public:
  engine::Ref<Zumbrel> FD;
  Zumbrel::pos pos = Zumbrel::pos::inside;

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};
