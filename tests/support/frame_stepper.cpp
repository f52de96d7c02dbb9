/*
 * The helpers all advance the world by whole calls to step, whether they count frames, game time
 * or a condition.
 */
#include "tests/support/frame_stepper.h"

#include <cmath>

namespace test_support {

void stepFrames(engine::World& world, int count, float dt) {
  for (int i = 0; i < count; ++i) world.step(dt);
}

void stepSeconds(engine::World& world, double seconds, float dt) {
  // Rounds because the float dt is inexact: a quotient just under 72 still gives 72 frames.
  stepFrames(world, static_cast<int>(std::lround(seconds / dt)), dt);
}

void stepUntilTime(engine::World& world, double t, float dt) {
  while (world.time().timeAsDouble() < t - dt * 0.5) world.step(dt);
}

bool stepUntil(engine::World& world, const std::function<bool()>& done, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames && !done(); ++i) world.step(dt);
  return done();
}

}  // namespace test_support
