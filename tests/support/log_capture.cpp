/*
 * Removes the standard error sink from a logger, for QuietLog before its capture base is
 * constructed.
 */
#include "tests/support/log_capture.h"

#include <utility>

namespace test_support {

namespace {

// Returns its argument so it fits in a base initialiser.
engine::Logger& quiet(engine::Logger& logger) {
  logger.removeStandardErrorSink();
  return logger;
}

}  // namespace

QuietWorld::QuietWorld(engine::Platform platform) : engine::World(std::move(platform)) {
  logger().removeStandardErrorSink();
}

QuietLog::QuietLog(engine::Logger& logger) : engine::LogCapture(quiet(logger)) {}

}  // namespace test_support
