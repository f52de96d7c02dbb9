/*
 * A timer in update starts the first Fire once, with init as the guard, and from then on each Fire
 * starts its successor, so a single chain runs. The first rock appears 38 to 42 s in, since Fire
 * waits before it throws.
 */
#include "exercises/demo/asteroids.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

using engine::Vector3;

namespace {

// Uniform in the ball of radius 1.
Vector3 insideUnitSphere(engine::Random& random) {
  // Points of the cube outside the ball are drawn again; the ball fills about 52% of the cube, so
  // two tries are typical.
  for (;;) {
    const Vector3 v{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f),
                    random.range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

// Uniform on the sphere of radius 1.
Vector3 onUnitSphere(engine::Random& random) {
  for (;;) {
    const Vector3 v = insideUnitSphere(random);
    // Vectors shorter than 0.01 are redrawn, because normalizing them would be imprecise or divide
    // by zero.
    if (v.sqrMagnitude() > 1e-4f) return v.normalized();
  }
}

}  // namespace

float Asteroids::nextWait() { return world().service<engine::Random>().range(13.0f, 17.0f); }

void Asteroids::update() {
  t += world().time().deltaTime();
  if (t > 25 && !init) {
    init = true;
    startSequence(Fire(nextWait()));
  }
}

engine::Sequence Asteroids::Fire(float ping) {
  co_await engine::waitSeconds(ping);
  if (const engine::SceneObject* rockTemplate = prefab.get()) {
    engine::Random& random = world().service<engine::Random>();
    engine::SceneObject& rock = world().instantiate(*rockTemplate);
    rock.transform().setPosition(insideUnitSphere(random) * 100.0f);
    if (auto* body = rock.getComponent<engine::Rigidbody>()) {
      const Vector3 aim = transform().position() + onUnitSphere(random) * 0.05f;
      // The push grows with distance: a rock 100 m away gets a force of 300, one at 50 m gets 150.
      body->addForce((aim - rock.transform().position()) * 3.0f, engine::ForceMode::Force);
    }
  }
  // Stands outside the template check, so the chain goes on even when there is nothing to throw.
  startSequence(Fire(nextWait()));
}
