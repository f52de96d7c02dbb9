// A scripted user for the simulated headset: keyed head and hand poses over time, read from
// JSON. Poses are interpolated between keys (rotations along the shorter arc); tracking and
// pinch hold the value of the last key at or before the time asked for (grip too).
//
//   { "keys": [ { "t": 0, "head": {"position": [x, y, z], "rotation": [ex, ey, ez]},
//                 "left": {"position": [...], "rotation": [...], "tracked": true, "pinch": false,
//                          "grip": false},
//                 "right": {...} }, ... ] }
//
// A hand may also hold its controller's buttons and stick: "primary": true, "secondary": true,
// "stick": [x, y] (each -1 to 1); like tracking and pinch they hold from key to key.
//
// Rotations are Euler angles in degrees, positions metres in tracking space; a grip closes the
// hand (the controller's grip). Keys come in
// increasing t; a part a key leaves out keeps the previous key's value (the first key's
// defaults are the standing user's).
//
// Desktop scenes script the keyboard and mouse instead, in an "input" list of the same kind
// (either list may be left out, not both):
//
//   "input": [ { "t": 0.5, "keys": ["w", "space"],
//                "mouse": {"move": [dx, dy], "buttons": ["left", "right", "middle"]} }, ... ]
//
// "keys" are the keys held (control names, see engine/input/key.h), "buttons" the mouse buttons
// held and "move" the mouse's speed in pixels per second (+y up); all three hold from their entry
// until an entry that names them again, so a click is an entry holding the button and a later one
// that lets it go. Before the first entry nothing is held and the mouse rests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"
#include "engine/math/vector.h"
#include "xr/pose.h"

namespace xr {

struct HandSample {
  Pose pose;
  bool tracked = true;
  bool pinch = false;
  bool grip = false;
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

// The keyboard and mouse from `t` on.
struct InputKey {
  double t = 0;
  std::vector<engine::Key> keys;  // held
  std::uint8_t mouseButtons = 0;  // held: bit 0 left, 1 right, 2 middle
  engine::Vector2 mouseMove;      // pixels per second, +y up
};

// Head at (0, 1.7, 0) looking along +z, hands relaxed at the sides, tracked, not pinching nor
// gripping.
TrackingSample standingUser();

class Timeline {
 public:
  // No keys: always the standing user.
  Timeline() = default;
  // Keys and input entries must each be in increasing t.
  explicit Timeline(std::vector<TimelineKey> keys, std::vector<InputKey> input = {});

  const std::vector<TimelineKey>& keys() const { return keys_; }
  const std::vector<InputKey>& input() const { return input_; }
  // The later of the last key and the last input entry.
  double duration() const;
  // Before the first key its values, after the last key the last key's.
  TrackingSample sample(double t) const;
  // The input entry in force at t: the last at or before it; null before the first.
  const InputKey* inputAt(double t) const;
  // Pixels the mouse has moved from time 0 to t (the speeds integrated over time).
  engine::Vector2 mouseTravel(double t) const;

 private:
  std::vector<TimelineKey> keys_;
  std::vector<InputKey> input_;
  std::vector<engine::Vector2> travelAtEntry_;  // mouseTravel at each entry's t
};

// On failure `error` names the place, e.g. "keys[3].left.position: expected an array of 3
// numbers".
std::optional<Timeline> parseTimeline(std::string_view text, std::string& error);
// As parseTimeline, with the error prefixed by the path.
std::optional<Timeline> loadTimeline(const std::string& path, std::string& error);

}  // namespace xr
