/*
 * Shrinks an image to its next mip level on the CPU with a 2 x 2 box filter, each channel averaged
 * on its own.
 */
#include "engine/render/gl/gl_mip_chain.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace engine {

void halveImage(const std::vector<Color32>& from, int width, int height, std::vector<Color32>& to) {
  const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
  // The output is resized before the input is read, so to and from must be different vectors.
  to.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // The clamp matters when a side is 1: the second sample then repeats the first.
  const auto at = [&](int x, int y) -> const Color32& {
    return from[static_cast<std::size_t>(std::min(y, height - 1)) *
                    static_cast<std::size_t>(width) +
                static_cast<std::size_t>(std::min(x, width - 1))];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Color32 q[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                            at(2 * x + 1, 2 * y + 1)};
      const auto mean = [&](std::uint8_t Color32::*channel) {
        const int sum = q[0].*channel + q[1].*channel + q[2].*channel + q[3].*channel;
        // Adding 2 rounds to nearest: 10, 10, 11, 11 sum to 42 and give 11, not 10.
        return static_cast<std::uint8_t>((sum + 2) / 4);
      };
      to[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          {mean(&Color32::r), mean(&Color32::g), mean(&Color32::b), mean(&Color32::a)};
    }
  }
}

}  // namespace engine
