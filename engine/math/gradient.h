// Colour ramp over 0..1 with separate colour and alpha keys, e.g. for particle colour
// over lifetime. Blends linearly between keys and holds the end keys outside them.
#pragma once

#include <vector>

#include "engine/math/color.h"

namespace engine {

struct GradientColorKey {
  Color color;  // alpha is ignored; alpha comes from the alpha keys
  float time{};

  constexpr bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
  float alpha{1.0f};
  float time{};

  constexpr bool operator==(const GradientAlphaKey&) const = default;
};

class Gradient {
 public:
  using ColorKey = GradientColorKey;
  using AlphaKey = GradientAlphaKey;

  // Keys are sorted by time. With no colour keys the colour is white, with no alpha
  // keys the alpha is 1, so a default gradient evaluates to opaque white.
  void setKeys(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);
  const std::vector<ColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<AlphaKey>& alphaKeys() const { return alphaKeys_; }

  Color evaluate(float t) const;

  bool operator==(const Gradient&) const = default;

 private:
  std::vector<ColorKey> colorKeys_;
  std::vector<AlphaKey> alphaKeys_;
};

}  // namespace engine
