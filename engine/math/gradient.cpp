/*
 * Samples a colour ramp whose colour and alpha keys are two independent lists. setKeys sorts both,
 * which the binary search in locate requires, and evaluate runs locate once per non-empty list and
 * merges the two results into one colour.
 */
#include "engine/math/gradient.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace engine {
namespace {

// Index of the key pair around t and the blend between them; both indices are equal
// when t is outside the keys. keys must be non-empty and sorted.
template <typename Key>
void locate(const std::vector<Key>& keys, float t, std::size_t& lo, std::size_t& hi, float& blend) {
  // Set before the early returns, because evaluate reuses the same variable for both lists.
  blend = 0.0f;
  if (t <= keys.front().time) {
    lo = hi = 0;
    return;
  }
  if (t >= keys.back().time) {
    lo = hi = keys.size() - 1;
    return;
  }
  // t is now strictly between the end times, so right is neither begin nor end and the divisor
  // below is positive. With times 0, 0.5, 1 and t = 0.6, lo = 1, hi = 2 and blend = 0.2.
  const auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                      [](float value, const Key& k) { return value < k.time; });
  hi = static_cast<std::size_t>(std::distance(keys.begin(), right));
  lo = hi - 1;
  blend = (t - keys[lo].time) / (keys[hi].time - keys[lo].time);
}

template <typename Key>
void sortByTime(std::vector<Key>& keys) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

void Gradient::setKeys(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys) {
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
  sortByTime(colorKeys_);
  sortByTime(alphaKeys_);
}

Color Gradient::evaluate(float t) const {
  Color out = Color::white();
  std::size_t lo = 0, hi = 0;
  float blend = 0.0f;
  if (!colorKeys_.empty()) {
    locate(colorKeys_, t, lo, hi, blend);
    const Color c = Color::lerp(colorKeys_[lo].color, colorKeys_[hi].color, blend);
    out.r = c.r;
    out.g = c.g;
    out.b = c.b;
  }
  if (!alphaKeys_.empty()) {
    locate(alphaKeys_, t, lo, hi, blend);
    out.a = mathf::lerp(alphaKeys_[lo].alpha, alphaKeys_[hi].alpha, blend);
  }
  return out;
}

}  // namespace engine
