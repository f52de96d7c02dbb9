/*
 * Keeps the list of connected headset devices and answers feature reads for small handles that
 * find their slot by id on each call. Drivers write a slot's live values, and sampleInput then
 * moves them on to current and previous. Handle reads see the current copy, so values stay steady
 * between samples. Handles hold a plain pointer back to this object, so it must outlive them and
 * keep its address.
 */
#include "engine/input/input_devices.h"

#include <algorithm>

namespace engine {

bool InputDevice::isValid() const {
  const auto* slot = owner_ ? owner_->find(id_) : nullptr;
  return slot != nullptr && slot->connected;
}

// The view points into the slot's own string, so use it before the next connect or disconnect,
// which can move or destroy slots.
std::string_view InputDevice::name() const {
  const auto* slot = owner_ ? owner_->find(id_) : nullptr;
  return slot ? std::string_view(slot->descriptor.name) : std::string_view();
}

InputDeviceCharacteristics InputDevice::characteristics() const {
  const auto* slot = owner_ ? owner_->find(id_) : nullptr;
  return slot ? slot->descriptor.characteristics : InputDeviceCharacteristics::None;
}

// The final false selects the current values over the previous ones. On failure `value` is left
// untouched.
bool InputDevice::tryGetFeatureValue(Usage<bool> usage, bool& value) const {
  return owner_ && owner_->read(id_, usage, value, false);
}
bool InputDevice::tryGetFeatureValue(Usage<float> usage, float& value) const {
  return owner_ && owner_->read(id_, usage, value, false);
}
bool InputDevice::tryGetFeatureValue(Usage<Vector2> usage, Vector2& value) const {
  return owner_ && owner_->read(id_, usage, value, false);
}
bool InputDevice::tryGetFeatureValue(Usage<Vector3> usage, Vector3& value) const {
  return owner_ && owner_->read(id_, usage, value, false);
}
bool InputDevice::tryGetFeatureValue(Usage<Quaternion> usage, Quaternion& value) const {
  return owner_ && owner_->read(id_, usage, value, false);
}

InputDevices::InputDevices(World& /*world*/) {}

void InputDevices::sampleInput() {
  for (auto& slot : slots_) {
    // Previous must be saved before current is overwritten, or edges would be lost. A button fed
    // true once reads previous false, current true after one sample, and true in both after the
    // next.
    slot.previous = slot.current;
    slot.current = slot.live;
  }
}

const InputDevices::Slot* InputDevices::find(int id) const {
  for (const auto& slot : slots_) {
    // Ids start at 1, so a default handle's id 0 matches no slot.
    if (slot.id == id) return &slot;
  }
  return nullptr;
}

InputDevice InputDevices::getDeviceAtNode(XRNode node) const {
  for (const auto& slot : slots_) {
    if (!slot.connected) continue;
    const auto& nodes = slot.descriptor.nodes;
    // When several devices track the node, the one connected earliest wins.
    if (std::find(nodes.begin(), nodes.end(), node) != nodes.end()) return {this, slot.id};
  }
  return {};
}

void InputDevices::getDevicesWithCharacteristics(InputDeviceCharacteristics wanted,
                                                 std::vector<InputDevice>& out) const {
  out.clear();
  for (const auto& slot : slots_) {
    if (slot.connected && hasAll(slot.descriptor.characteristics, wanted))
      out.push_back({this, slot.id});
  }
}

void InputDevices::getDevices(std::vector<InputDevice>& out) const {
  // None has no bits set, so every connected device passes the flag test.
  getDevicesWithCharacteristics(InputDeviceCharacteristics::None, out);
}

InputDevice InputDevices::connect(InputDeviceDescriptor descriptor) {
  const int id = nextId_++;
  const DeviceFeatures first = descriptor.features;
  // Live and current both start from the announced features, so listeners can read them at once.
  // Previous starts with nothing reported.
  slots_.push_back({id, std::move(descriptor), true, first, first, {}});
  const InputDevice device(this, id);
  deviceConnected.invoke(device);
  return device;
}

void InputDevices::disconnect(const InputDevice& device) {
  if (device.owner_ != this) return;
  Slot* slot = find(device.id_);
  // This also stops a listener that disconnects the same device again from announcing it twice.
  if (slot == nullptr || !slot->connected) return;
  // Listeners can still read the name and characteristics; isValid() and features read as gone.
  slot->connected = false;
  deviceDisconnected.invoke(device);
  // Erases by id because listeners may have changed the list, leaving `slot` pointing at the wrong
  // place.
  std::erase_if(slots_, [&](const Slot& s) { return s.id == device.id_; });
}

}  // namespace engine
