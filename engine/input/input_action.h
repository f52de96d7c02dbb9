// A named gameplay action (fire, move, grab) bound to one or more controls by path: keyboard
// keys, mouse buttons and motion, headset controller features, and 1D/2D composites of buttons.
// Actions are plain values owned by components; a disabled action reads zero and not pressed.
//
// Paths: "<Keyboard>/space", "<Keyboard>/w", "<Mouse>/leftButton", "<Mouse>/delta",
// "<Mouse>/position", "<Mouse>/scroll", "<XRController>{LeftHand}/trigger",
// "<XRController>{RightHand}/primaryButton", "<XRController>/grip" (either hand),
// "<XRController>{LeftHand}/primary2DAxis", "<XRController>{LeftHand}/devicePosition",
// "<XRHMD>/centerEyePosition", "2DVector(up=<Keyboard>/w,down=<Keyboard>/s,left=<Keyboard>/a,
// right=<Keyboard>/d)", "1DAxis(negative=<Keyboard>/q,positive=<Keyboard>/e)". Names are
// matched without regard to case.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"
#include "engine/math/vector.h"

namespace engine {

class World;
class Input;
class InputDevices;

enum class InputActionType { Button, Value1D, Value2D, Value3D };

class InputAction {
 public:
  static constexpr float kDefaultPressPoint = 0.5f;

  InputAction() = default;
  explicit InputAction(std::string name, InputActionType type = InputActionType::Button);

  const std::string& name() const { return name_; }
  InputActionType type() const { return type_; }

  // False when the path is not understood; such a binding is kept and never actuates.
  bool addBinding(std::string path);
  int bindingCount() const { return static_cast<int>(bindings_.size()); }
  const std::string& bindingPath(int index) const;
  bool bindingValid(int index) const;

  // Starts reading the world's keyboard, mouse and headset devices.
  void enable(World& world);
  // Enables again on the world of an earlier enable; without one the action reads nothing.
  void enable();
  void disable() { enabled_ = false; }
  bool enabled() const { return enabled_; }

  // Pressed: the strongest bound control's magnitude reaches the press point.
  bool isPressed() const;
  bool wasPressedThisFrame() const;
  bool wasReleasedThisFrame() const;
  float pressPoint() const { return pressPoint_; }
  void setPressPoint(float value) { pressPoint_ = value; }

  // The value of the bound control with the largest magnitude. readValueFloat is its first
  // component (the button or axis value for button and 1D actions).
  float readValueFloat() const { return readValueVector3().x; }
  Vector2 readValueVector2() const;
  Vector3 readValueVector3() const;

 private:
  enum class Frame { Current, Previous };
  enum class Source : std::uint8_t {
    None,
    Key,
    MouseButton,
    MouseDelta,
    MousePosition,
    MouseScroll,
    Device
  };
  enum class ValueKind : std::uint8_t { Bool, Float, Vector2, Vector3 };
  enum class DeviceAt : std::uint8_t { LeftHand, RightHand, EitherHand, Head };
  struct Control {
    Source source = Source::None;
    Key key = Key::None;
    int index = 0;  // mouse button, or feature slot
    ValueKind kind = ValueKind::Bool;
    DeviceAt device = DeviceAt::EitherHand;
  };
  enum class Shape : std::uint8_t { Single, Axis1D, Vector2D };
  struct Binding {
    std::string path;
    Shape shape = Shape::Single;
    bool valid = false;
    std::array<Control, 4>
        parts{};  // single: [0]; 1D: negative, positive; 2D: up, down, left, right
  };

  static bool parseBinding(Binding& binding);
  static bool parseControl(std::string_view path, Control& control);
  Vector3 evaluate(Frame frame) const;
  Vector3 evaluate(const Binding& binding, Frame frame) const;
  Vector3 evaluate(const Control& control, Frame frame) const;
  Vector3 readDevice(const Control& control, DeviceAt at, Frame frame) const;
  bool anyButtonWentDown() const;

  std::string name_;
  InputActionType type_ = InputActionType::Button;
  std::vector<Binding> bindings_;
  float pressPoint_ = kDefaultPressPoint;
  bool enabled_ = false;
  Input* input_ = nullptr;
  InputDevices* devices_ = nullptr;
};

}  // namespace engine
