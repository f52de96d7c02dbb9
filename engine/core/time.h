// Frame time, the fixed physics step, game time and the frame count.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // Timed waits and delayed destroys are due this much early: it absorbs the rounding of summed
  // frame times (a wait of three frames' length ends on the third frame).
  static constexpr double kWaitTolerance = 1e-6;

  // Inside a physics step the frame time reads as the fixed step.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return deltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void setFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void setMaximumDeltaTime(float dt) { maximumDeltaTime_ = dt; }

  // Game time in seconds since start; the double form keeps long waits exact.
  float time() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
  double timeAsDouble() const { return time_; }
  float fixedTime() const { return static_cast<float>(fixedTime_); }
  double fixedTimeAsDouble() const { return fixedTime_; }
  float realtimeSinceStartup() const { return static_cast<float>(realtime_); }

  std::int64_t frameCount() const { return frameCount_; }
  bool inFixedTimeStep() const { return inFixedStep_; }

 private:
  friend class World;

  float deltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  double time_ = 0;
  double fixedTime_ = 0;
  double realtime_ = 0;
  double fixedAccumulator_ = 0;
  std::int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
