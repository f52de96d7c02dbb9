// The engine's random numbers: one seedable generator per world, so a run is repeatable.
#pragma once

#include <cstdint>

namespace engine {

class World;

class Random {
 public:
  explicit Random(World& /*world*/) {}
  void setSeed(std::uint64_t seed);
  // Uniform in [0, 1], both ends included.
  float value();
  // Uniform in [min, max], both ends included.
  float range(float min, float max) { return min + (max - min) * value(); }
  // Uniform in [min, max), the upper end excluded; min when the range is empty.
  int range(int min, int max);

 private:
  std::uint64_t next();
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace engine
