// A GPU particle effect driven by named properties. The effect graph itself belongs to the back
// end; the scene sets the values it exposes (a property exists once it has been given a value).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/gradient.h"
#include "engine/math/vector.h"

namespace engine {

class VisualEffect : public Component {
 public:
  VisualEffect();
  VisualEffect(const VisualEffect& other) = default;

  // The effect graph the back end runs.
  const std::string& effectName() const { return effectName_; }
  void setEffectName(std::string name) { effectName_ = std::move(name); }

  bool hasFloat(std::string_view name) const { return find(floats_, name) != nullptr; }
  float getFloat(std::string_view name) const;  // 0 when absent
  void setFloat(std::string_view name, float value) { set(floats_, name, value); }
  bool hasInt(std::string_view name) const { return find(ints_, name) != nullptr; }
  int getInt(std::string_view name) const;
  void setInt(std::string_view name, int value) { set(ints_, name, value); }
  bool hasBool(std::string_view name) const { return find(bools_, name) != nullptr; }
  bool getBool(std::string_view name) const;
  void setBool(std::string_view name, bool value) { set(bools_, name, value); }
  bool hasVector2(std::string_view name) const { return find(vector2s_, name) != nullptr; }
  Vector2 getVector2(std::string_view name) const;
  void setVector2(std::string_view name, Vector2 value) { set(vector2s_, name, value); }
  bool hasVector3(std::string_view name) const { return find(vector3s_, name) != nullptr; }
  Vector3 getVector3(std::string_view name) const;
  void setVector3(std::string_view name, Vector3 value) { set(vector3s_, name, value); }
  bool hasGradient(std::string_view name) const { return find(gradients_, name) != nullptr; }
  // A default (white) gradient when absent.
  const Gradient& getGradient(std::string_view name) const;
  void setGradient(std::string_view name, const Gradient& value) { set(gradients_, name, value); }

  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // Named events for the graph; kept until the back end takes them.
  void sendEvent(std::string_view name) { pendingEvents_.emplace_back(name); }
  std::vector<std::string> takeEvents() { return std::exchange(pendingEvents_, {}); }

 private:
  template <class T>
  struct Entry {
    std::string name;
    T value;
  };
  template <class T>
  static const T* find(const std::vector<Entry<T>>& list, std::string_view name) {
    for (const auto& e : list) {
      if (e.name == name) return &e.value;
    }
    return nullptr;
  }
  template <class T>
  static void set(std::vector<Entry<T>>& list, std::string_view name, const T& value) {
    for (auto& e : list) {
      if (e.name == name) {
        e.value = value;
        return;
      }
    }
    list.push_back({std::string(name), value});
  }

  std::string effectName_;
  std::vector<Entry<float>> floats_;
  std::vector<Entry<int>> ints_;
  std::vector<Entry<bool>> bools_;
  std::vector<Entry<Vector2>> vector2s_;
  std::vector<Entry<Vector3>> vector3s_;
  std::vector<Entry<Gradient>> gradients_;
  std::vector<std::string> pendingEvents_;
  bool playing_ = true;
};

}  // namespace engine
