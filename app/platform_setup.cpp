/*
 * Settles what the world is built on before it exists: sound, drawing and the data folder. main
 * passes the result of programDirectory to platformFor, then has checkDataRoot test the chosen
 * path, so a wrong folder ends the program before a scene is loaded.
 */
#include "app/platform_setup.h"

#include <system_error>

#include "app/options.h"

namespace app {

engine::Platform platformFor(const Options& options,
                             const std::filesystem::path& programDirectory) {
  engine::Platform platform;
  // Headless runs are not listened to: they stay off the sound devices.
  platform.audio =
      options.realtime || options.window ? engine::AudioBackend::Sdl : engine::AudioBackend::Null;
  platform.drawing = options.window || !options.snapshots.empty() ? engine::DrawingBackend::Gl
                                                                  : engine::DrawingBackend::Null;
  // Normalised as text, without touching the disk: /opt/bin gives /opt/share/mindful.
  platform.dataPath =
      options.data.empty()
          ? (programDirectory / ".." / "share" / "mindful").lexically_normal().string()
          : options.data;
  return platform;
}

std::filesystem::path programDirectory(const char* argv0) {
  std::error_code ec;
  // Fails without throwing where /proc is not available; argv[0], made absolute against the
  // current folder, then stands in.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.parent_path();
  const std::filesystem::path given =
      argv0 ? std::filesystem::path(argv0) : std::filesystem::path();
  return std::filesystem::absolute(given, ec).parent_path();
}

bool checkDataRoot(const engine::Platform& platform, const Options& options, std::string& error) {
  std::error_code ec;
  // With an error code this does not throw; a path that cannot be examined counts as no folder.
  if (std::filesystem::is_directory(platform.dataPath, ec)) return true;
  if (!options.data.empty()) {
    const bool exists = std::filesystem::exists(platform.dataPath, ec);
    error = "the data folder '" + platform.dataPath + "' given with --data " +
            (exists ? "is not a folder" : "does not exist");
  } else {
    error = "no data folder at '" + platform.dataPath +
            "' (looked for share/mindful beside the program's folder); give one with --data DIR";
  }
  return false;
}

}  // namespace app
