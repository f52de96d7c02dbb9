/*
 * Builds interleaved test sines: the phase comes from the frame index, so each channel of a frame
 * gets the same value, starting at zero.
 */
#include "audio_test_support.h"

#include <cmath>
#include <cstddef>

namespace engine::test {

std::vector<float> sine(int frames, int channels, int rate, float hz, float amplitude) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) {
    const double phase = 2.0 * 3.14159265358979 * hz * i / rate;
    out.insert(out.end(), static_cast<std::size_t>(channels),
               amplitude * static_cast<float>(std::sin(phase)));
  }
  return out;
}

}  // namespace engine::test
