// Linear RGBA colour with float channels, nominally 0..1 (values outside are kept for HDR).
#pragma once

#include "engine/math/mathf.h"

namespace engine {

// A plain aggregate of four floats with component-wise arithmetic, where alpha is treated like the
// other channels in everything but grayscale. Nothing but lerp's blend factor is clamped, so
// results can leave 0..1 and callers must limit them where needed.
struct Color {
  // Alpha defaults to 1, so Color{} is opaque black, unlike clear().
  float r{}, g{}, b{}, a{1.0f};

  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

  // Perceived brightness (Rec. 601 luma weights); alpha is ignored.
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

  // Per channel, including alpha; t clamped to 0..1.
  static constexpr Color lerpUnclamped(Color x, Color y, float t) {
    // Here t is used as given: going from 0 to 1 with t = 1.5 yields 1.5. Only lerp limits it
    // first.
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  static constexpr Color lerp(Color x, Color y, float t) {
    return lerpUnclamped(x, y, mathf::clamp01(t));
  }

  // Compares floats exactly, so colours that differ by rounding are unequal.
  constexpr bool operator==(const Color&) const = default;
};

constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
// Alpha scales too: white() * 0.5f is half transparent, not an opaque gray.
constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(float s, Color c) { return c * s; }
constexpr Color operator/(Color c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }

}  // namespace engine
