/*
 * Opens a run's trace file and stores its path and stream together, only once the open has
 * succeeded, so a failed call leaves any earlier trace in place.
 */
#include "scenes/run_report.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace scenes {

bool RunReport::openTrace(const std::string& path, std::string& error) {
  errno = 0;
  auto file = std::make_shared<std::ofstream>(path);
  if (!*file) {
    error = "cannot write the trace file '" + path + "'" +
            (errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string());
    return false;
  }
  tracePath = path;
  trace = std::move(file);
  return true;
}

}  // namespace scenes
