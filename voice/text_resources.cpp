/*
 * Reads a whole resource file into a string, sizing the buffer from the end position at which the
 * file is opened.
 */
#include "voice/text_resources.h"

#include <fstream>

#include "engine/core/world.h"

namespace voice {

std::optional<std::string> loadTextResource(engine::World& world, std::string_view set,
                                            std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string path = world.application().streamingAssetsPath() + "/" + std::string(set) +
                           "/" + std::string(name) + ".txt";
  // Binary mode keeps the bytes as stored, so the count from tellg() matches what read() delivers.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  // A short read fails here, while an empty file succeeds and yields an empty text.
  if (!in.read(text.data(), size)) return std::nullopt;
  return text;
}

}  // namespace voice
