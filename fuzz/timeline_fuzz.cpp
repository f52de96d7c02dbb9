// Fuzzes the user timeline parser and the sampling of what it accepts. Besides crashes and
// undefined behaviour it checks that an accepted timeline has keys at finite, increasing times
// with finite poses and unit rotations and sticks within -1 to 1, that sampling anywhere (NaN and
// the infinities included) gives such a pose, and that a sample at a key's time is that key.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "xr/sim/timeline.h"

namespace {

void check(bool ok, const char* what, double t = 0) {
  if (ok) return;
  std::fprintf(stderr, "timeline_fuzz: %s (t = %g)\n", what, t);
  std::abort();
}

bool finite(engine::Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool unit(engine::Quaternion q) {
  const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return std::isfinite(norm) && std::fabs(norm - 1.0f) < 1e-3f;
}

bool sound(const xr::Pose& pose) { return finite(pose.position) && unit(pose.rotation); }

void checkSample(const xr::TrackingSample& s, double t) {
  check(sound(s.head), "a head pose that is not finite or not a unit rotation", t);
  check(sound(s.left.pose), "a left hand pose that is not finite or not a unit rotation", t);
  check(sound(s.right.pose), "a right hand pose that is not finite or not a unit rotation", t);
  for (const xr::HandSample* hand : {&s.left, &s.right}) {
    check(std::fabs(hand->stick.x) <= 1 && std::fabs(hand->stick.y) <= 1,
          "a stick beyond -1 to 1 or not a number", t);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<xr::Timeline> timeline = xr::parseTimeline(text, error);
  if (!timeline) {
    check(!error.empty(), "refused without a reason");
    return 0;
  }
  const auto& keys = timeline->keys();
  check(!keys.empty(), "an accepted timeline without keys");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const double t = keys[i].t;
    check(std::isfinite(t) && t >= 0, "a key time that is negative or not finite", t);
    if (i > 0) check(t > keys[i - 1].t, "key times that do not increase", t);
    checkSample(keys[i].sample, t);
    // At a key's own time the sample is the key.
    const xr::TrackingSample at = timeline->sample(t);
    check(at.head.position == keys[i].sample.head.position &&
              at.left.pinch == keys[i].sample.left.pinch &&
              at.right.tracked == keys[i].sample.right.tracked,
          "a sample at a key's time is not that key", t);
    if (i + 1 < keys.size()) {
      const double mid = t + (keys[i + 1].t - t) / 2;
      checkSample(timeline->sample(mid), mid);
    }
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (const double t : {-inf, -1.0, inf, std::numeric_limits<double>::quiet_NaN(),
                         timeline->duration() + 1, std::numeric_limits<double>::max()}) {
    checkSample(timeline->sample(t), t);
  }
  return 0;
}
