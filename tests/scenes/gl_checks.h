// Kinds of colour the exercise scenes' GPU tests look for.
#pragma once

#include <cstdlib>

#include "engine/render/texture.h"

namespace scenes_test {

inline int brightness(engine::Color32 c) { return (c.r + c.g + c.b) / 3; }
// Sky, cold cues, the energy sphere: clearly more blue than red.
inline bool bluish(engine::Color32 c) { return c.b > c.r + 40; }
// The hands' skin: warm, red over blue.
inline bool skin(engine::Color32 c) { return c.r > c.b + 30 && c.r > 120; }
// Light without a hue: greys and whites.
inline bool grey(engine::Color32 c) { return std::abs(c.r - c.b) < 30 && std::abs(c.r - c.g) < 30; }
inline bool white(engine::Color32 c) { return grey(c) && brightness(c) > 225; }
inline bool grass(engine::Color32 c) { return c.g > c.r + 20 && c.g > c.b + 20; }
// The tunnel's golden streaks.
inline bool golden(engine::Color32 c) { return c.r > 140 && c.r > c.b + 50; }
inline bool black(engine::Color32 c) { return brightness(c) < 20; }

}  // namespace scenes_test
