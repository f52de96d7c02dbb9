/*
 * Holds a scripted user as poses and keyboard-and-mouse entries over time, and reads such scripts
 * from strict JSON. parseTimeline() checks the syntax, then a Reader walks the tree and stops at
 * the first fault with a message that names its place; loadTimeline() puts the file's path in
 * front. In the finished Timeline, sample() blends poses between keys, while inputAt() and
 * mouseTravel() work from the entry in force. These lookups rely on rising times, which the Reader
 * enforces, so a Timeline built directly must be given sorted ones.
 */
#include "xr/sim/timeline.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "xr/strict_json.h"

namespace xr {

using engine::Quaternion;
using engine::Vector3;
using Json = nlohmann::json;

// The user when no poses are scripted, and the base from which a script's first key takes the
// parts it leaves out. Rotations and hand states keep their defaults.
TrackingSample standingUser() {
  TrackingSample s;
  s.head.position = {0.0f, 1.7f, 0.0f};
  s.left.pose.position = {-0.2f, 0.85f, 0.05f};
  s.right.pose.position = {0.2f, 0.85f, 0.05f};
  return s;
}

Timeline::Timeline(std::vector<TimelineKey> keys, std::vector<InputKey> input)
    : keys_(std::move(keys)), input_(std::move(input)) {
  travelAtEntry_.reserve(input_.size());
  engine::Vector2 travel;
  // Adds up the mouse travel at the start of each entry, so mouseTravel() needs no loop. mouseMove
  // is a speed per second: with (100, 0) from t = 0 and (0, 50) from t = 2, the stored totals are
  // (0, 0) and (200, 0). The loop reads the members, as the parameters have been moved from.
  for (std::size_t i = 0; i < input_.size(); ++i) {
    if (i > 0) {
      travel += input_[i - 1].mouseMove * static_cast<float>(input_[i].t - input_[i - 1].t);
    }
    travelAtEntry_.push_back(travel);
  }
}

double Timeline::duration() const {
  // The time of the last key or entry, whichever is later: poses up to 5 and input up to 8 give 8.
  // What is last stays in force after that.
  const double poses = keys_.empty() ? 0.0 : keys_.back().t;
  const double input = input_.empty() ? 0.0 : input_.back().t;
  return std::max(poses, input);
}

const InputKey* Timeline::inputAt(double t) const {
  // Finds the first entry later than t and steps back one, so an entry counts from its own time
  // on. With entries at 1 and 2, t = 2 gives the second, t = 1.9 the first, and t = 0.5 null, as
  // does an empty list.
  const auto next = std::upper_bound(input_.begin(), input_.end(), t,
                                     [](double v, const InputKey& k) { return v < k.t; });
  return next == input_.begin() ? nullptr : &*(next - 1);
}

engine::Vector2 Timeline::mouseTravel(double t) const {
  const InputKey* at = inputAt(t);
  if (at == nullptr) return {};
  // inputAt() returns a pointer into input_, so the distance from its start is the index of the
  // matching total. After the last entry the mouse keeps moving at that entry's speed; with the
  // totals (0, 0) and (200, 0) above, t = 3 gives (200, 50).
  const auto index = static_cast<std::size_t>(at - input_.data());
  return travelAtEntry_[index] + at->mouseMove * static_cast<float>(t - at->t);
}

namespace {

// Between two positions however far apart: b - a overflows a float for keys near its range, so
// those are mixed in double precision.
Vector3 mix(Vector3 a, Vector3 b, float u) {
  Vector3 out = Vector3::lerp(a, b, u);
  for (int i = 0; i < 3; ++i) {
    // Ordinary components keep the float result. For -3e38 and 3e38 the difference is 6e38, past
    // the largest float of about 3.4e38, so it is worked out again in double: u = 0.5 gives 0. The
    // clamp keeps rounding from carrying the value outside the two keys, and so outside the float
    // range.
    if (std::isfinite(out[i])) continue;
    const double low = std::min(a[i], b[i]);
    const double high = std::max(a[i], b[i]);
    const double v = a[i] + (static_cast<double>(b[i]) - a[i]) * u;
    out[i] = static_cast<float>(std::clamp(v, low, high));
  }
  return out;
}

Pose interpolate(const Pose& a, const Pose& b, float u) {
  return {mix(a.position, b.position, u), Quaternion::slerp(a.rotation, b.rotation, u)};
}

HandSample interpolate(const HandSample& a, const HandSample& b, float u) {
  HandSample out = a;  // states, buttons and the stick step at keys
  out.pose = interpolate(a.pose, b.pose, u);
  return out;
}

}  // namespace

TrackingSample Timeline::sample(double t) const {
  if (keys_.empty()) return standingUser();
  // NaN compares false with every key: it holds the first key rather than search past the end.
  if (!(t > keys_.front().t)) return keys_.front().sample;
  if (t >= keys_.back().t) return keys_.back().sample;
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                     [](double v, const TimelineKey& k) { return v < k.t; });
  if (next == keys_.begin() || next == keys_.end()) return keys_.back().sample;  // unsorted keys
  const TimelineKey& b = *next;
  const TimelineKey& a = *(next - 1);
  // How far t lies between the two keys: for keys at 1 and 3, t = 1.5 gives 0.25. With sorted keys
  // b.t is greater than t and a.t is not, so the divisor is above zero.
  const auto u = static_cast<float>((t - a.t) / (b.t - a.t));
  return {interpolate(a.sample.head, b.sample.head, u),
          interpolate(a.sample.left, b.sample.left, u),
          interpolate(a.sample.right, b.sample.right, u)};
}

namespace {

// Reads one timeline, remembering where it is for error messages.
class Reader {
 public:
  // The message goes straight into the caller's string. Each reader method gives up at the first
  // fault and its callers pass that on, so no later message replaces the first.
  explicit Reader(std::string& error) : error_(error) {}

  std::optional<Timeline> read(const Json& root) {
    if (!root.is_object()) return fail("top level", "expected an object with \"keys\"");
    // Unknown fields are refused, so a misspelt name gives an error and is not quietly ignored. A
    // description is allowed but not read.
    if (!onlyFields(root, "top level", {"keys", "input", "description"})) return std::nullopt;
    const auto keys = root.find("keys");
    const auto input = root.find("input");
    // A desktop scene's timeline may script only the keyboard and mouse.
    if (keys == root.end() && input == root.end()) return fail("keys", "missing");

    std::vector<TimelineKey> out;
    if (keys != root.end()) {
      if (!keys->is_array()) return fail("keys", "expected an array of keys");
      if (keys->empty()) return fail("keys", "expected at least one key");
      out.reserve(keys->size());
      // The first key carries over from the standing user. It is read without a previous time,
      // because the 0.0 here would otherwise make a first key at t = 0 fail the test for rising
      // times.
      TimelineKey previous{0.0, standingUser()};
      for (std::size_t i = 0; i < keys->size(); ++i) {
        const std::string at = "keys[" + std::to_string(i) + "]";
        TimelineKey key = previous;  // parts left out carry over
        if (!readKey((*keys)[i], at, i == 0 ? nullptr : &previous, key)) return std::nullopt;
        out.push_back(key);
        previous = key;
      }
    }

    std::vector<InputKey> entries;
    if (input != root.end()) {
      if (!input->is_array()) return fail("input", "expected an array of input entries");
      if (input->empty()) return fail("input", "expected at least one entry");
      entries.reserve(input->size());
      InputKey previous;
      for (std::size_t i = 0; i < input->size(); ++i) {
        const std::string at = "input[" + std::to_string(i) + "]";
        // This holds for the keys, the mouse speed and the buttons alike. An entry without a move
        // keeps the mouse going as before, so a script has to write [0, 0] to stop it.
        InputKey entry = previous;  // parts left out carry over
        if (!readInput((*input)[i], at, i == 0 ? nullptr : &previous, entry)) return std::nullopt;
        entries.push_back(entry);
        previous = entry;
      }
    }
    // With input alone, the list of poses is empty and sample() returns the standing user
    // throughout.
    return Timeline(std::move(out), std::move(entries));
  }

 private:
  std::nullopt_t fail(const std::string& at, const std::string& what) {
    error_ = at + ": " + what;
    return std::nullopt;
  }

  bool onlyFields(const Json& object, const std::string& at,
                  std::initializer_list<std::string_view> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
        fail(at, "unknown field \"" + printable(it.key()) + "\"");
        return false;
      }
    }
    return true;
  }

  // The entry's t, after the previous entry's.
  bool readTime(const Json& j, const std::string& at, const double* previous, const char* what,
                double& out) {
    const auto t = j.find("t");
    if (t == j.end()) return failed(at + ".t", "missing");
    if (!t->is_number()) return failed(at + ".t", "expected a number");
    out = t->get<double>();
    if (out < 0.0) return failed(at + ".t", "must not be negative");
    // Equal times are refused as well: after a key at 1.5, another at 1.5 fails. This is what
    // keeps the division in sample() away from zero and the binary searches valid.
    if (previous != nullptr && out <= *previous) {
      std::ostringstream text;
      text << "must be greater than the previous " << what << "'s t (" << *previous << ")";
      return failed(at + ".t", text.str());
    }
    return true;
  }

  // Writes over the copy carried from the previous key, part by part. A failure can leave it half
  // written, which does no harm because read() then drops the whole timeline.
  bool readKey(const Json& j, const std::string& at, const TimelineKey* previous,
               TimelineKey& key) {
    if (!j.is_object()) return failed(at, "expected an object");
    if (!onlyFields(j, at, {"t", "head", "left", "right"})) return false;
    if (!readTime(j, at, previous ? &previous->t : nullptr, "key", key.t)) return false;
    if (const auto head = j.find("head"); head != j.end()) {
      if (!readPose(*head, at + ".head", key.sample.head, nullptr)) return false;
    }
    if (const auto left = j.find("left"); left != j.end()) {
      if (!readPose(*left, at + ".left", key.sample.left.pose, &key.sample.left)) return false;
    }
    if (const auto right = j.find("right"); right != j.end()) {
      if (!readPose(*right, at + ".right", key.sample.right.pose, &key.sample.right)) {
        return false;
      }
    }
    return true;
  }

  // A head (hand == null) or hand part.
  bool readPose(const Json& j, const std::string& at, Pose& pose, HandSample* hand) {
    if (!j.is_object()) return failed(at, "expected an object");
    // The hand decides which fields are legal: a pinch under head is an unknown field. For a hand,
    // pose is the pose inside that same HandSample.
    const bool fieldsOk = hand ? onlyFields(j, at,
                                            {"position", "rotation", "tracked", "pinch", "grip",
                                             "primary", "secondary", "stick"})
                               : onlyFields(j, at, {"position", "rotation"});
    if (!fieldsOk) return false;
    if (const auto p = j.find("position"); p != j.end()) {
      if (!readVector(*p, at + ".position", pose.position)) return false;
    }
    if (const auto r = j.find("rotation"); r != j.end()) {
      Vector3 euler;
      if (!readVector(*r, at + ".rotation", euler)) return false;
      // The three numbers are angles in degrees about x, y and z, so [0, 90, 0] turns the part to
      // face +x. A rotation replaces the carried one as a whole.
      pose.rotation = Quaternion::euler(euler);
    }
    if (hand == nullptr) return true;
    if (const auto stick = j.find("stick"); stick != j.end()) {
      if (!readStick(*stick, at + ".stick", hand->stick)) return false;
    }
    // A flag that is left out counts as read, so the chain breaks off only at a flag of the wrong
    // type.
    return readFlag(j, "tracked", at, hand->tracked) && readFlag(j, "pinch", at, hand->pinch) &&
           readFlag(j, "grip", at, hand->grip) && readFlag(j, "primary", at, hand->primary) &&
           readFlag(j, "secondary", at, hand->secondary);
  }

  bool readInput(const Json& j, const std::string& at, const InputKey* previous, InputKey& entry) {
    if (!j.is_object()) return failed(at, "expected an object");
    if (!onlyFields(j, at, {"t", "keys", "mouse"})) return false;
    if (!readTime(j, at, previous ? &previous->t : nullptr, "entry", entry.t)) return false;
    if (const auto keys = j.find("keys"); keys != j.end()) {
      if (!readKeys(*keys, at + ".keys", entry.keys)) return false;
    }
    const auto mouse = j.find("mouse");
    // Without a mouse part the carried speed and buttons stay. Within it, move and buttons are
    // optional on their own, so giving one leaves the other as it was.
    if (mouse == j.end()) return true;
    if (!mouse->is_object()) return failed(at + ".mouse", "expected an object");
    if (!onlyFields(*mouse, at + ".mouse", {"move", "buttons"})) return false;
    if (const auto move = mouse->find("move"); move != mouse->end()) {
      const bool ok =
          move->is_array() && move->size() == 2 &&
          std::all_of(move->begin(), move->end(), [](const Json& e) { return e.is_number(); });
      if (!ok) return failed(at + ".mouse.move", "expected an array of 2 numbers");
      entry.mouseMove = {(*move)[0].get<float>(), (*move)[1].get<float>()};
    }
    if (const auto buttons = mouse->find("buttons"); buttons != mouse->end()) {
      if (!readButtons(*buttons, at + ".mouse.buttons", entry.mouseButtons)) return false;
    }
    return true;
  }

  bool readKeys(const Json& j, const std::string& at, std::vector<engine::Key>& keys) {
    if (!j.is_array()) return failed(at, "expected an array of key names");
    // The list replaces the carried keys and does not add to them, so an empty array releases
    // everything. Leaving the field out is what keeps keys held.
    keys.clear();
    for (const Json& name : j) {
      const auto key =
          name.is_string() ? engine::keyFromControlName(name.get<std::string>()) : std::nullopt;
      if (!key) return failed(at, "unknown key " + name.dump());
      // Two names may lead to the same key, and a name may be repeated; the key is stored once.
      if (std::find(keys.begin(), keys.end(), *key) == keys.end()) keys.push_back(*key);
    }
    return true;
  }

  bool readButtons(const Json& j, const std::string& at, std::uint8_t& buttons) {
    if (!j.is_array()) return failed(at, "expected an array of button names");
    static constexpr std::string_view kNames[] = {"left", "right", "middle"};
    // Starts from no buttons, as the list replaces the carried one. A name's place in kNames is
    // its bit, so left is 1, right 2 and middle 4, and left with middle gives 5. The order must
    // stay in step with ScriptedKeyboardMouse, which sends bit b as mouse button b.
    buttons = 0;
    for (const Json& name : j) {
      const auto* found = name.is_string() ? std::find(std::begin(kNames), std::end(kNames),
                                                       name.get<std::string>())
                                           : std::end(kNames);
      if (found == std::end(kNames)) {
        return failed(at, "unknown button " + name.dump() + " (left, right or middle)");
      }
      buttons = static_cast<std::uint8_t>(buttons | (1u << (found - std::begin(kNames))));
    }
    return true;
  }

  bool readStick(const Json& j, const std::string& at, engine::Vector2& v) {
    const bool ok = j.is_array() && j.size() == 2 &&
                    std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
    if (!ok) return failed(at, "expected an array of 2 numbers");
    // Both numbers are checked before v is written, and -1 and 1 themselves are allowed. A value
    // of 1.5 is an error and is not clamped.
    for (std::size_t i = 0; i < 2; ++i) {
      const double d = j[i].get<double>();
      if (!std::isfinite(d) || d < -1.0 || d > 1.0) {
        return failed(jsonElement(at, i), "must be a number from -1 to 1");
      }
    }
    v = {static_cast<float>(j[0].get<double>()), static_cast<float>(j[1].get<double>())};
    return true;
  }

  bool readVector(const Json& j, const std::string& at, Vector3& v) {
    const bool ok = j.is_array() && j.size() == 3 &&
                    std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
    if (!ok) return failed(at, "expected an array of 3 numbers");
    for (std::size_t i = 0; i < 3; ++i) {
      // Converting a double the float cannot hold is undefined, and would give infinities.
      const double d = j[i].get<double>();
      // The largest float itself still passes, while 1e39, a valid double, is refused here.
      if (!std::isfinite(d) || std::fabs(d) > double{std::numeric_limits<float>::max()}) {
        return failed(jsonElement(at, i), "must be a finite number");
      }
      v[static_cast<int>(i)] = static_cast<float>(d);
    }
    return true;
  }

  bool readFlag(const Json& object, const char* name, const std::string& at, bool& flag) {
    const auto it = object.find(name);
    // Not an error: the flag keeps the value carried over from the previous key.
    if (it == object.end()) return true;
    if (!it->is_boolean()) return failed(at + "." + name, "expected true or false");
    flag = it->get<bool>();
    return true;
  }

  bool failed(const std::string& at, const std::string& what) {
    fail(at, what);
    return false;
  }

  std::string& error_;
};

}  // namespace

std::optional<Timeline> parseTimeline(std::string_view text, std::string& error) {
  JsonFault fault;
  const std::optional<Json> root = parseStrictJson(text, fault);
  // Valid JSON may still be no valid timeline; in that case the Reader has filled in the error.
  if (root) return Reader(error).read(*root);
  const std::string at = fault.at.empty() ? std::string("top level") : fault.at;
  switch (fault.kind) {
    case JsonFault::Kind::Syntax: {
      const std::size_t from = fault.message.find("parse error at ");
      error = "not valid JSON: " +
              (from == std::string::npos ? fault.message : fault.message.substr(from + 15));
      break;
    }
    case JsonFault::Kind::NumberOutOfRange:
      error = at + ": " + fault.message;
      break;
    case JsonFault::Kind::DuplicateKey:
      // The message names the object that holds the field twice, and the top level when the
      // container is empty.
      error = (fault.container.empty() ? std::string("top level") : fault.container) +
              ": duplicate field \"" + printable(fault.key) + "\"";
      break;
  }
  return std::nullopt;
}

std::optional<Timeline> loadTimeline(const std::string& path, std::string& error) {
  std::string text;
  if (const FileFault fault = readJsonFile(path, text); fault != FileFault::None) {
    error = path + ": " +
            (fault == FileFault::CannotOpen ? std::string("cannot be read") : describe(fault));
    return std::nullopt;
  }
  auto timeline = parseTimeline(text, error);
  // Puts the file in front of the place, as in "walk.json: keys[2].t: missing". On success the
  // error is left alone.
  if (!timeline) error = path + ": " + error;
  return timeline;
}

}  // namespace xr
