/*
 * Opens fonts on demand and remembers each outcome by path, failures included. The default faces
 * go through byFileName(), which picks a path and asks load() once per face.
 */
#include "engine/render/fonts.h"

#include <filesystem>

#include "engine/core/world.h"
#include "engine/render/font.h"

namespace engine {

Fonts::Fonts(World& world) : world_(world) {}

Fonts::~Fonts() = default;

Font* Fonts::defaultFont() { return byFileName(kDefaultFile, default_, defaultLooked_); }
Font* Fonts::boldFont() { return byFileName(kBoldFile, bold_, boldLooked_); }

Font* Fonts::byFileName(std::string_view file, Font*& cache, bool& looked) {
  if (looked) return cache;
  // Set before the search, so a missing face is not looked for again.
  looked = true;
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string& data = world_.platform().dataPath;
  fs::path path = fs::path(kSystemFolder) / file;
  if (!data.empty()) {
    const fs::path staged = fs::path(data) / "fonts" / file;
    // With an error code the check does not throw; a missing file just leaves the system path in
    // place.
    if (fs::is_regular_file(staged, ec)) path = staged;
  }
  cache = load(path.string());
  return cache;
}

Font* Fonts::load(const std::string& path) {
  for (const Entry& e : fonts_) {
    if (e.path == path) return e.font.get();
  }
  std::string error;
  auto font = Font::open(path, atlas_, world_.logger(), error);
  if (font) {
    font->setName(std::filesystem::path(path).stem().string());
  } else {
    world_.logger().error("Text cannot be drawn: " + error);
  }
  // A null font is stored too, which keeps later calls from reopening the file and logging again.
  fonts_.push_back({path, std::move(font)});
  return fonts_.back().font.get();
}

}  // namespace engine
