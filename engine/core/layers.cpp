/*
 * Keeps the layer names in one array indexed by layer number, so a name is found by scanning and
 * the lowest matching index wins.
 */
#include "engine/core/layers.h"

namespace engine {

Layers::Layers() {
  names_[kDefault] = "Default";
  names_[kTransparentFX] = "TransparentFX";
  names_[kIgnoreRaycast] = "Ignore Raycast";
  names_[kWater] = "Water";
  names_[kUI] = "UI";
  names_[kRoom] = "Room";
  names_[kChakra] = "Chakra";
  names_[kSphere] = "sphere";
  names_[kEyes] = "Eyes";
  names_[kLeftPalm] = "LeftPalm";
  names_[kRightPalm] = "RightPalm";
  names_[kPortal] = "Portal";
}

int Layers::nameToLayer(std::string_view name) const {
  // Unnamed slots hold empty strings; without this test an empty name would match slot 3, left
  // unnamed by the constructor.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i) {
    if (names_[i] == name) return i;
  }
  return -1;
}

const std::string& Layers::layerToName(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < kCount ? names_[layer] : none;
}

void Layers::setName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) names_[layer] = std::move(name);
}

LayerMask Layers::getMask(std::initializer_list<std::string_view> names) const {
  LayerMask mask = 0;
  for (auto n : names) {
    // Layers 8 and 9 together give 0x300.
    if (int l = nameToLayer(n); l >= 0) mask |= layerBit(l);
  }
  return mask;
}

}  // namespace engine
