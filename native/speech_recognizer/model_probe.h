// The decoder ends the whole process when a model file is damaged (empty, truncated, random
// bytes) instead of failing, so a model folder is first loaded in a child process. The outcome
// is kept per folder and the size and time of each of its files, so a folder is probed once.
#pragma once

#include <filesystem>
#include <functional>

namespace native {

// True when `load` returns true in a child process that neither crashed nor exited on its own.
// `load` must not touch the parent's state: it runs in a copy of the process.
bool modelLoadsInChild(const std::filesystem::path& dir, const std::function<bool()>& load);

}  // namespace native
