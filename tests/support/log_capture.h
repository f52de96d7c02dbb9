// A world's log under test: kept off standard error, so a passing run prints nothing, while the
// engine's capture sink still records every line a test checks.
#pragma once

#include "engine/core/logger.h"
#include "engine/core/platform.h"
#include "engine/core/world.h"

namespace test_support {

// A world whose log reaches only captures, from its first line on.
class QuietWorld : public engine::World {
 public:
  explicit QuietWorld(engine::Platform platform = {});
};

// The engine's capture over a logger it first takes off standard error.
class QuietLog : public engine::LogCapture {
 public:
  explicit QuietLog(engine::Logger& logger);
};

}  // namespace test_support
