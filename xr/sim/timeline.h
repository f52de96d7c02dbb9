// A scripted user for the simulated headset: keyed head and hand poses over time, read from
// JSON. Poses are interpolated between keys (rotations along the shorter arc); tracking and
// pinch hold the value of the last key at or before the time asked for.
//
//   { "keys": [ { "t": 0, "head": {"position": [x, y, z], "rotation": [ex, ey, ez]},
//                 "left": {"position": [...], "rotation": [...], "tracked": true, "pinch": false},
//                 "right": {...} }, ... ] }
//
// A hand may also hold its controller's buttons and stick: "primary": true, "secondary": true,
// "stick": [x, y] (each -1 to 1); like tracking and pinch they hold from key to key.
//
// Rotations are Euler angles in degrees, positions metres in tracking space. Keys come in
// increasing t; a part a key leaves out keeps the previous key's value (the first key's
// defaults are the standing user's).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xr/pose.h"

namespace xr {

struct HandSample {
  Pose pose;
  bool tracked = true;
  bool pinch = false;
  bool primary = false;
  bool secondary = false;
  engine::Vector2 stick;
};

struct TrackingSample {
  Pose head;
  HandSample left;
  HandSample right;
};

struct TimelineKey {
  double t = 0;
  TrackingSample sample;
};

// Head at (0, 1.7, 0) looking along +z, hands relaxed at the sides, tracked, not pinching.
TrackingSample standingUser();

class Timeline {
 public:
  // No keys: always the standing user.
  Timeline() = default;
  // Keys must be in increasing t.
  explicit Timeline(std::vector<TimelineKey> keys);

  const std::vector<TimelineKey>& keys() const { return keys_; }
  double duration() const { return keys_.empty() ? 0.0 : keys_.back().t; }
  // Before the first key its values, after the last key the last key's.
  TrackingSample sample(double t) const;

 private:
  std::vector<TimelineKey> keys_;
};

// On failure `error` names the place, e.g. "keys[3].left.position: expected an array of 3
// numbers".
std::optional<Timeline> parseTimeline(std::string_view text, std::string& error);
// As parseTimeline, with the error prefixed by the path.
std::optional<Timeline> loadTimeline(const std::string& path, std::string& error);

}  // namespace xr
