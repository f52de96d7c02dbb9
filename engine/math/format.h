// Locale-independent number and vector text for logs, scene files and UI.
// toString gives the shortest text that reads back to the same value (std::to_chars):
// lower-case exponent when that is shorter, e.g. "0.1", "1e-10", "1e+20". Infinities and
// not-a-number read "Infinity", "-Infinity" and "NaN" in every form here.
#pragma once

#include <string>

#include "engine/math/vector.h"

namespace engine {

std::string toString(float v);
std::string toString(double v);
std::string toString(const Vector3& v);

// Fixed-point text with `decimals` digits after the point (clamped to 0..64).
// Values that round to zero print without a minus sign.
std::string formatFixed(float v, int decimals);

}  // namespace engine
