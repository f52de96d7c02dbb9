/*
 * Runs a loader in a forked child and reports whether that child ended normally with status 0, so
 * a crash there costs the caller no more than a false. Outcomes stay in a static map for the life
 * of the process, under a key made of the folder's absolute path and its files' stamps; a changed
 * file therefore leads to a new probe. The mutex covers the lookup and the store but not the
 * child's run.
 */
#include "native/speech_recognizer/model_probe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace native {
namespace {

// The folder's files by name, size and modification time.
std::string fingerprint(const std::filesystem::path& dir) {
  std::error_code error;
  // Sorted by name, so the order in which the directory lists its files does not change the key.
  std::map<std::string, std::string> files;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(dir, error)) {
    if (!entry.is_regular_file(error)) continue;
    const auto size = entry.file_size(error);
    const auto time = entry.last_write_time(error).time_since_epoch().count();
    files[entry.path().filename().string()] = std::to_string(size) + "@" + std::to_string(time);
  }
  std::string text = std::filesystem::absolute(dir, error).lexically_normal().string();
  for (const auto& [name, stamp] : files) text += "\n" + name + " " + stamp;
  return text;
}

bool runInChild(const std::function<bool()>& load) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Whatever the decoder prints or flushes on its way out goes nowhere.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    // _exit skips exit handlers and the flushing of stdio buffers copied from the parent, which
    // would otherwise be written twice.
    _exit(load() ? 0 : 1);
  }
  int status = 0;
  // A signal can interrupt the wait; retrying then keeps the child from being left unreaped.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool modelLoadsInChild(const std::filesystem::path& dir, const std::function<bool()>& load) {
  static std::mutex mutex;
  static std::map<std::string, bool> outcomes;
  const std::string key = fingerprint(dir);
  {
    const std::lock_guard lock(mutex);
    if (const auto known = outcomes.find(key); known != outcomes.end()) return known->second;
  }
  const bool loads = runInChild(load);
  const std::lock_guard lock(mutex);
  outcomes[key] = loads;
  return loads;
}

}  // namespace native
