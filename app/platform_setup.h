// The platform the player runs on, chosen from its options: SDL audio when someone may listen
// (--realtime, --window), GL drawing when something is drawn (--window, --snapshots), and the
// data root: --data, else <program's folder>/../share/mindful, as built and as installed.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/platform.h"

namespace app {

struct Options;

engine::Platform platformFor(const Options& options, const std::filesystem::path& programDirectory);

// The running program's folder: from /proc/self/exe, else from argv[0].
std::filesystem::path programDirectory(const char* argv0);

// False with `error` saying where the data root was looked for when it is not a folder.
bool checkDataRoot(const engine::Platform& platform, const Options& options, std::string& error);

}  // namespace app
