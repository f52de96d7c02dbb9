// Game time for tests: a world stepped frame by frame at a fixed rate, as the player does
// headless, for a number of frames, a span of game time, or until something holds.
#pragma once

#include <functional>

#include "engine/core/world.h"

namespace test_support {

// The headset's 72 frames per second, the rate the tests run at.
inline constexpr float kFrame = 1.0f / 72.0f;

void stepFrames(engine::World& world, int count, float dt = kFrame);
// As many frames of `dt` as come nearest to `seconds`.
void stepSeconds(engine::World& world, double seconds, float dt = kFrame);
// Until the world's game time reaches `t`; half a frame of slack keeps float frame sums from
// stepping one frame too many.
void stepUntilTime(engine::World& world, double t, float dt = kFrame);
// Until `done` holds, at most `maxFrames` frames; whether it holds.
bool stepUntil(engine::World& world, const std::function<bool()>& done, int maxFrames,
               float dt = kFrame);

}  // namespace test_support
