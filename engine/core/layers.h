// Layer names by index and 32-bit layer masks.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

class Layers {
 public:
  static constexpr int kCount = 32;
  // The engine's built-in layers and the project's own, from 8 on.
  static constexpr int kDefault = 0, kTransparentFX = 1, kIgnoreRaycast = 2, kWater = 4, kUI = 5;
  static constexpr int kRoom = 8, kChakra = 9, kSphere = 10;
  // The exercises' palm targets: the eyes palming covers, and each palm of the energy sphere.
  static constexpr int kEyes = 11, kLeftPalm = 12, kRightPalm = 13;
  static constexpr int kPortal = 15;  // what rays that follow portals hit to find one

  Layers();

  // −1 when no layer has that name.
  int nameToLayer(std::string_view name) const;
  const std::string& layerToName(int layer) const;
  void setName(int layer, std::string name);
  // Mask of the named layers; unknown names are ignored.
  LayerMask getMask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kCount> names_;
};

constexpr LayerMask layerBit(int layer) { return LayerMask{1} << layer; }

// What a ray cast hits when it names no mask: every layer but "Ignore Raycast".
inline constexpr LayerMask kDefaultRaycastLayers = kAllLayers & ~layerBit(Layers::kIgnoreRaycast);

}  // namespace engine
