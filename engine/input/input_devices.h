// Tracked headset devices (the head-mounted display, hands, controllers) as seen by gameplay
// code: look-up by body node or by characteristics, typed feature values read through common
// usages, and connection events. A headset driver connects the devices and feeds their values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

enum class XRNode { LeftEye, RightEye, CenterEye, Head, LeftHand, RightHand };

enum class InputDeviceCharacteristics : std::uint32_t {
  None = 0,
  HeadMounted = 0x1,
  Camera = 0x2,
  HeldInHand = 0x4,
  HandTracking = 0x8,
  EyeTracking = 0x10,
  TrackedDevice = 0x20,
  Controller = 0x40,
  TrackingReference = 0x80,
  Left = 0x100,
  Right = 0x200,
};

constexpr InputDeviceCharacteristics operator|(InputDeviceCharacteristics a,
                                               InputDeviceCharacteristics b) {
  return static_cast<InputDeviceCharacteristics>(static_cast<std::uint32_t>(a) |
                                                 static_cast<std::uint32_t>(b));
}
constexpr InputDeviceCharacteristics operator&(InputDeviceCharacteristics a,
                                               InputDeviceCharacteristics b) {
  return static_cast<InputDeviceCharacteristics>(static_cast<std::uint32_t>(a) &
                                                 static_cast<std::uint32_t>(b));
}
// True when every flag of `wanted` is set in `set`.
constexpr bool hasAll(InputDeviceCharacteristics set, InputDeviceCharacteristics wanted) {
  return (set & wanted) == wanted;
}

// A feature of a device with its value type. `slot` indexes the per-type value table.
template <class T>
struct Usage {
  int slot;
  std::string_view name;
};

struct CommonUsages {
  static constexpr Usage<bool> isTracked{0, "IsTracked"};
  static constexpr Usage<bool> primaryButton{1, "PrimaryButton"};
  static constexpr Usage<bool> secondaryButton{2, "SecondaryButton"};
  static constexpr Usage<bool> triggerButton{3, "TriggerButton"};
  static constexpr Usage<bool> gripButton{4, "GripButton"};
  static constexpr Usage<bool> menuButton{5, "MenuButton"};
  static constexpr Usage<bool> primary2DAxisClick{6, "Primary2DAxisClick"};
  static constexpr int kBoolCount = 7;

  static constexpr Usage<float> trigger{0, "Trigger"};
  static constexpr Usage<float> grip{1, "Grip"};
  static constexpr int kFloatCount = 2;

  static constexpr Usage<Vector2> primary2DAxis{0, "Primary2DAxis"};
  static constexpr Usage<Vector2> secondary2DAxis{1, "Secondary2DAxis"};
  static constexpr int kVector2Count = 2;

  static constexpr Usage<Vector3> devicePosition{0, "DevicePosition"};
  static constexpr Usage<Vector3> deviceVelocity{1, "DeviceVelocity"};
  static constexpr Usage<Vector3> centerEyePosition{2, "CenterEyePosition"};
  static constexpr Usage<Vector3> leftEyePosition{3, "LeftEyePosition"};
  static constexpr Usage<Vector3> rightEyePosition{4, "RightEyePosition"};
  static constexpr int kVector3Count = 5;

  static constexpr Usage<Quaternion> deviceRotation{0, "DeviceRotation"};
  static constexpr Usage<Quaternion> centerEyeRotation{1, "CenterEyeRotation"};
  static constexpr Usage<Quaternion> leftEyeRotation{2, "LeftEyeRotation"};
  static constexpr Usage<Quaternion> rightEyeRotation{3, "RightEyeRotation"};
  static constexpr int kQuaternionCount = 4;
};

class InputDevices;

// A small value handle to a connected device; invalid once the device disconnects (a device that
// reconnects is a new handle).
class InputDevice {
 public:
  InputDevice() = default;

  bool isValid() const;
  // Empty for an invalid handle.
  std::string_view name() const;
  InputDeviceCharacteristics characteristics() const;

  // False when the handle is invalid or the device has not reported that feature.
  bool tryGetFeatureValue(Usage<bool> usage, bool& value) const;
  bool tryGetFeatureValue(Usage<float> usage, float& value) const;
  bool tryGetFeatureValue(Usage<Vector2> usage, Vector2& value) const;
  bool tryGetFeatureValue(Usage<Vector3> usage, Vector3& value) const;
  bool tryGetFeatureValue(Usage<Quaternion> usage, Quaternion& value) const;

  int id() const { return id_; }
  friend bool operator==(const InputDevice& a, const InputDevice& b) {
    return a.owner_ == b.owner_ && a.id_ == b.id_;
  }

 private:
  friend class InputDevices;
  InputDevice(const InputDevices* owner, int id) : owner_(owner), id_(id) {}

  const InputDevices* owner_ = nullptr;
  int id_ = 0;
};

// Values of one device's features, per value type, with which ones were reported.
struct DeviceFeatures {
  template <class T, int N>
  struct Table {
    std::array<T, N> values{};
    std::uint32_t present = 0;
  };
  Table<bool, CommonUsages::kBoolCount> bools;
  Table<float, CommonUsages::kFloatCount> floats;
  Table<Vector2, CommonUsages::kVector2Count> vector2s;
  Table<Vector3, CommonUsages::kVector3Count> vector3s;
  Table<Quaternion, CommonUsages::kQuaternionCount> quaternions;

  template <class T>
  auto& table() {
    return tableOf<T>(*this);
  }
  template <class T>
  const auto& table() const {
    return tableOf<T>(*this);
  }
  // Reports the feature with this value.
  template <class T>
  void set(Usage<T> usage, const T& value) {
    auto& t = table<T>();
    t.values[static_cast<std::size_t>(usage.slot)] = value;
    t.present |= 1u << usage.slot;
  }

 private:
  template <class T, class Self>
  static auto& tableOf(Self& self);
};

// What a driver announces when it connects a device.
struct InputDeviceDescriptor {
  std::string name;
  InputDeviceCharacteristics characteristics = InputDeviceCharacteristics::None;
  std::vector<XRNode> nodes;  // the body nodes this device tracks
  // The features it reports from the moment it connects, with their first values: what a
  // connection listener reads before the first values are fed.
  DeviceFeatures features = {};
};

class InputDevices final : public System {
 public:
  // After the headset drivers feed (their input hook runs earlier) and before readers.
  static constexpr int kOrder = -95;

  explicit InputDevices(World& world);

  int order() const override { return kOrder; }
  // Latches the fed values: features read this frame are the ones fed before this point.
  void sampleInput() override;

  // The device tracking that node, or an invalid handle.
  InputDevice getDeviceAtNode(XRNode node) const;
  // Clears `out`, then lists every connected device that has all the given flags.
  void getDevicesWithCharacteristics(InputDeviceCharacteristics wanted,
                                     std::vector<InputDevice>& out) const;
  void getDevices(std::vector<InputDevice>& out) const;

  Event<InputDevice> deviceConnected;
  Event<InputDevice> deviceDisconnected;

  // --- Driver feed ---
  InputDevice connect(InputDeviceDescriptor descriptor);
  void disconnect(const InputDevice& device);
  template <class T>
  void setFeature(const InputDevice& device, Usage<T> usage, const T& value);

  // Last frame's latched value, for edge detection by input actions.
  template <class T>
  bool tryGetPreviousFeatureValue(const InputDevice& device, Usage<T> usage, T& value) const;

 private:
  friend class InputDevice;
  struct Slot {
    int id;
    InputDeviceDescriptor descriptor;
    bool connected;
    DeviceFeatures live, current, previous;
  };

  const Slot* find(int id) const;
  Slot* find(int id) { return const_cast<Slot*>(std::as_const(*this).find(id)); }
  template <class T>
  bool read(int id, Usage<T> usage, T& value, bool previous) const;

  std::vector<Slot> slots_;
  int nextId_ = 1;
};

// --- Templates ---

template <class T, class Self>
auto& DeviceFeatures::tableOf(Self& self) {
  if constexpr (std::is_same_v<T, bool>) {
    return self.bools;
  } else if constexpr (std::is_same_v<T, float>) {
    return self.floats;
  } else if constexpr (std::is_same_v<T, Vector2>) {
    return self.vector2s;
  } else if constexpr (std::is_same_v<T, Vector3>) {
    return self.vector3s;
  } else {
    static_assert(std::is_same_v<T, Quaternion>, "no feature table for this type");
    return self.quaternions;
  }
}

template <class T>
void InputDevices::setFeature(const InputDevice& device, Usage<T> usage, const T& value) {
  Slot* slot = device.owner_ == this ? find(device.id_) : nullptr;
  if (slot == nullptr || !slot->connected) return;
  slot->live.set(usage, value);
}

template <class T>
bool InputDevices::read(int id, Usage<T> usage, T& value, bool previous) const {
  const Slot* slot = find(id);
  if (slot == nullptr || !slot->connected) return false;
  const auto& table = (previous ? slot->previous : slot->current).table<T>();
  if ((table.present & (1u << usage.slot)) == 0) return false;
  value = table.values[static_cast<std::size_t>(usage.slot)];
  return true;
}

template <class T>
bool InputDevices::tryGetPreviousFeatureValue(const InputDevice& device, Usage<T> usage,
                                              T& value) const {
  return device.owner_ == this && read(device.id_, usage, value, true);
}

}  // namespace engine
