#include "xr/sim/timeline.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

namespace xr {

using engine::Quaternion;
using engine::Vector3;
using Json = nlohmann::json;

TrackingSample standingUser() {
  TrackingSample s;
  s.head.position = {0.0f, 1.7f, 0.0f};
  s.left.pose.position = {-0.2f, 0.85f, 0.05f};
  s.right.pose.position = {0.2f, 0.85f, 0.05f};
  return s;
}

Timeline::Timeline(std::vector<TimelineKey> keys) : keys_(std::move(keys)) {}

namespace {

Pose interpolate(const Pose& a, const Pose& b, float u) {
  return {Vector3::lerp(a.position, b.position, u), Quaternion::slerp(a.rotation, b.rotation, u)};
}

HandSample interpolate(const HandSample& a, const HandSample& b, float u) {
  return {interpolate(a.pose, b.pose, u), a.tracked, a.pinch};  // states step at keys
}

}  // namespace

TrackingSample Timeline::sample(double t) const {
  if (keys_.empty()) return standingUser();
  if (t <= keys_.front().t) return keys_.front().sample;
  if (t >= keys_.back().t) return keys_.back().sample;
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                     [](double v, const TimelineKey& k) { return v < k.t; });
  const TimelineKey& b = *next;
  const TimelineKey& a = *(next - 1);
  const auto u = static_cast<float>((t - a.t) / (b.t - a.t));
  return {interpolate(a.sample.head, b.sample.head, u),
          interpolate(a.sample.left, b.sample.left, u),
          interpolate(a.sample.right, b.sample.right, u)};
}

namespace {

// Reads one timeline, remembering where it is for error messages.
class Reader {
 public:
  explicit Reader(std::string& error) : error_(error) {}

  std::optional<Timeline> read(const Json& root) {
    if (!root.is_object()) return fail("top level", "expected an object with \"keys\"");
    if (!onlyFields(root, "top level", {"keys", "description"})) return std::nullopt;
    const auto keys = root.find("keys");
    if (keys == root.end()) return fail("keys", "missing");
    if (!keys->is_array()) return fail("keys", "expected an array of keys");
    if (keys->empty()) return fail("keys", "expected at least one key");

    std::vector<TimelineKey> out;
    out.reserve(keys->size());
    TimelineKey previous{0.0, standingUser()};
    for (std::size_t i = 0; i < keys->size(); ++i) {
      const std::string at = "keys[" + std::to_string(i) + "]";
      TimelineKey key = previous;  // parts left out carry over
      if (!readKey((*keys)[i], at, i == 0 ? nullptr : &previous, key)) return std::nullopt;
      out.push_back(key);
      previous = key;
    }
    return Timeline(std::move(out));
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
        fail(at, "unknown field \"" + it.key() + "\"");
        return false;
      }
    }
    return true;
  }

  bool readKey(const Json& j, const std::string& at, const TimelineKey* previous,
               TimelineKey& key) {
    if (!j.is_object()) return failed(at, "expected an object");
    if (!onlyFields(j, at, {"t", "head", "left", "right"})) return false;
    const auto t = j.find("t");
    if (t == j.end()) return failed(at + ".t", "missing");
    if (!t->is_number()) return failed(at + ".t", "expected a number");
    key.t = t->get<double>();
    if (key.t < 0.0) return failed(at + ".t", "must not be negative");
    if (previous != nullptr && key.t <= previous->t) {
      std::ostringstream text;
      text << "must be greater than the previous key's t (" << previous->t << ")";
      return failed(at + ".t", text.str());
    }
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
    const bool fieldsOk = hand ? onlyFields(j, at, {"position", "rotation", "tracked", "pinch"})
                               : onlyFields(j, at, {"position", "rotation"});
    if (!fieldsOk) return false;
    if (const auto p = j.find("position"); p != j.end()) {
      if (!readVector(*p, at + ".position", pose.position)) return false;
    }
    if (const auto r = j.find("rotation"); r != j.end()) {
      Vector3 euler;
      if (!readVector(*r, at + ".rotation", euler)) return false;
      pose.rotation = Quaternion::euler(euler);
    }
    if (hand == nullptr) return true;
    return readFlag(j, "tracked", at, hand->tracked) && readFlag(j, "pinch", at, hand->pinch);
  }

  bool readVector(const Json& j, const std::string& at, Vector3& v) {
    const bool ok = j.is_array() && j.size() == 3 &&
                    std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
    if (!ok) return failed(at, "expected an array of 3 numbers");
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
  }

  bool readFlag(const Json& object, const char* name, const std::string& at, bool& flag) {
    const auto it = object.find(name);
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
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    const std::size_t at = what.find("parse error at ");
    error = "not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 15));
    return std::nullopt;
  }
  return Reader(error).read(root);
}

std::optional<Timeline> loadTimeline(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  auto timeline = parseTimeline(text.str(), error);
  if (!timeline) error = path + ": " + error;
  return timeline;
}

}  // namespace xr
