/*
 * Joins three parts through two fields. The narration sequence sets `ready`, which lets update()
 * begin steering; the trigger volumes set `_pos`, which update() reads each frame to choose the
 * force divisor and speed cap.
 */
#include "exercises/zumbrel.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "exercises/arm_steering.h"
#include "xr/body_tracking.h"

namespace {
// The slow zones divide the force by this and cap the speed at 1 m/s; outside, 4 m/s.
constexpr float kSlowDivisor = 20;
constexpr float kSlowSpeed = 1;
constexpr float kFreeSpeed = 4;
}  // namespace

const char* Zumbrel::posName(pos p) {
  switch (p) {
    case pos::inside:
      return "inside";
    case pos::wall:
      return "wall";
    case pos::outside:
      return "outside";
  }
  // Reached only by a value outside the enumerators, such as a bad number cast to `pos`.
  return "?";
}

void Zumbrel::start() { startSequence(MainThread()); }

void Zumbrel::play(const engine::Ref<engine::AudioClip>& clip, bool loop) {
  AS->setClip(clip);
  AS->setLoop(loop);
  AS->play();
}

engine::Sequence Zumbrel::MainThread() {
  co_await engine::waitSeconds(1);
  // `speedUp` shortens the narration's waits: at its default of 10 this one lasts 6 s, the next 21
  // s and the third 3 s. The plain one-second waits are not scaled. It must not be zero.
  co_await engine::waitSeconds(60 / speedUp);
  world().logger().info("1");
  play(first, false);
  co_await engine::waitSeconds(210 / speedUp);
  world().logger().info("2");
  play(gul, false);
  co_await engine::waitSeconds(30 / speedUp);
  world().logger().info("3");
  ready = true;
  wrapper->setEnabled(true);
  me->setEnabled(true);
  co_await engine::waitSeconds(1);
  // Comes a second after the two renderers are enabled, so the change overlaps.
  LMO->setEnabled(false);
  world().logger().info("4");
  play(second, true);
}

void Zumbrel::update() {
  if (!ready) return;
  const bool free = _pos == pos::outside;
  exercises::SteeringInput in;
  in.head = head->position();
  in.left = left->position();
  in.right = right->position();
  in.divisor = free ? 1 : kSlowDivisor;
  in.coeffTorque = coeffTorque;
  in.maxSpeed = free ? kFreeSpeed : kSlowSpeed;
  const exercises::SteeringOutput out =
      exercises::steer(*getComponent<engine::Rigidbody>(), in, world().logger());
  SP = out.SP;
  ang = out.ang;
}

void trigger::onTriggerEnter(engine::Collider& other) {
  if (!other.compareTag("Player")) return;
  if (pos == Zumbrel::pos::inside) {
    FD->Inside();
  } else {
    FD->Wall();
  }
}

// With the inner volume nested in the outer, flying out reports Wall and then Outside.
void trigger::onTriggerExit(engine::Collider& other) {
  if (!other.compareTag("Player")) return;
  if (pos == Zumbrel::pos::inside) {
    FD->Wall();
  } else {
    FD->Outside();
  }
}
