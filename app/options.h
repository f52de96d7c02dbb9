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
  // The simulated platform.
  std::string room;   // room description (JSON); empty = the default room
  std::string user;   // user timeline for the simulated headset (JSON); empty = the scene's own
  std::string mic;    // WAV file played into the microphone
  std::string trace;  // per-frame CSV written by scenes that offer one
  std::string data;   // the data root; empty = <program's folder>/../share/mindful
  // What is drawn.
  bool window = false;                // show the user's view; keyboard and mouse drive the user
  std::string snapshots;              // folder for PNG snapshots of both eyes (headless)
  double snapshotEvery = 0;           // a snapshot every so many seconds of game time
  std::vector<double> snapshotTimes;  // and at these game times
};

// Parses argv (without the program name). On failure returns nothing and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

std::string usage();

}  // namespace app
