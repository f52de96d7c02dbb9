// The player's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  std::string scene;              // name or build index; empty = the first scene
  std::optional<long> frames;     // stop after this many frames
  std::optional<double> seconds;  // or after this much game time
  double fps = 72.0;              // simulated frame rate
  bool realtime = false;
  bool help = false;
};

// Parses argv (without the program name). On failure returns nothing and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

std::string usage();

}  // namespace app
