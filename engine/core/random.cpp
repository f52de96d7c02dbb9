/*
 * Every draw advances the same 64-bit state, so results depend on the seed and the order of draws.
 */
#include "engine/core/random.h"

namespace engine {

void Random::setSeed(std::uint64_t seed) { state_ = seed ^ 0x9E3779B97F4A7C15ull; }

std::uint64_t Random::next() {
  // splitmix64: small, fast and well distributed.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float Random::value() {
  constexpr std::uint64_t kSteps = (1u << 24) - 1;  // 24 bits fill a float's mantissa exactly
  // The remainder runs from 0 to 16777215, the divisor itself, so exactly 1 can come out.
  return static_cast<float>(next() % (kSteps + 1)) / static_cast<float>(kSteps);
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  // Widened first, since max - min can overflow an int.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(next() % span));
}

}  // namespace engine
