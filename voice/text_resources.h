// The speech package's text resources. A resource set is a folder of the streaming data folder
// and each resource in it a UTF-8 file named after it: resource "EngDictionary" of the set
// "Voxmere.Dictionaries" is <streaming>/Voxmere.Dictionaries/EngDictionary.txt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace voice {

inline constexpr std::string_view kDictionaryResources = "Voxmere.Dictionaries";

// The text, or nothing when the set has no such resource or it cannot be read.
std::optional<std::string> loadTextResource(engine::World& world, std::string_view set,
                                            std::string_view name);

}  // namespace voice
