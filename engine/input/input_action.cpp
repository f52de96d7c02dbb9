/*
 * Resolves textual binding paths to controls once, then evaluates them on demand as a single
 * Vector3. addBinding() does the parsing, and enable(World&) fetches the services that hold the
 * input state. A read goes from the action through its bindings to their controls, and the
 * strongest binding wins. Press and release queries store nothing themselves: they evaluate the
 * current and the previous frame and compare both with pressPoint_.
 */
#include "engine/input/input_action.h"

#include <array>
#include <cctype>
#include <string_view>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_devices.h"

namespace engine {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for most negative values, which a
// non-ASCII char can have.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool startsWithI(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

struct DeviceControlName {
  std::string_view name;
  // parseControl() casts this number straight to ValueKind, so it must match the value of the
  // enumerator for that type.
  int kind;  // 0 bool, 1 float, 2 Vector2, 3 Vector3
  int slot;
};

// Several names may share a slot, but the kind has to fit the usage the slot belongs to, because
// readDevice() asks for a value of that type. "trigger" reads a float, "triggerPressed" a bool.
const std::array<DeviceControlName, 21>& deviceControls() {
  using U = CommonUsages;
  static const std::array<DeviceControlName, 21> table{{
      {"trigger", 1, U::trigger.slot},
      {"grip", 1, U::grip.slot},
      {"triggerButton", 0, U::triggerButton.slot},
      {"triggerPressed", 0, U::triggerButton.slot},
      {"gripButton", 0, U::gripButton.slot},
      {"gripPressed", 0, U::gripButton.slot},
      {"primaryButton", 0, U::primaryButton.slot},
      {"secondaryButton", 0, U::secondaryButton.slot},
      {"menuButton", 0, U::menuButton.slot},
      {"menu", 0, U::menuButton.slot},
      {"primary2DAxisClick", 0, U::primary2DAxisClick.slot},
      {"thumbstickClicked", 0, U::primary2DAxisClick.slot},
      {"isTracked", 0, U::isTracked.slot},
      {"primary2DAxis", 2, U::primary2DAxis.slot},
      {"thumbstick", 2, U::primary2DAxis.slot},
      {"secondary2DAxis", 2, U::secondary2DAxis.slot},
      {"devicePosition", 3, U::devicePosition.slot},
      {"deviceVelocity", 3, U::deviceVelocity.slot},
      {"centerEyePosition", 3, U::centerEyePosition.slot},
      {"leftEyePosition", 3, U::leftEyePosition.slot},
      {"rightEyePosition", 3, U::rightEyePosition.slot},
  }};
  return table;
}

}  // namespace

InputAction::InputAction(std::string name, InputActionType type)
    : name_(std::move(name)), type_(type) {}

// An invalid path is stored too, so binding indices follow the order of the calls; evaluation
// passes over it.
bool InputAction::addBinding(std::string path) {
  Binding binding;
  binding.path = std::move(path);
  binding.valid = parseBinding(binding);
  const bool valid = binding.valid;
  bindings_.push_back(std::move(binding));
  return valid;
}

const std::string& InputAction::bindingPath(int index) const {
  return bindings_.at(static_cast<std::size_t>(index)).path;
}

bool InputAction::bindingValid(int index) const {
  return bindings_.at(static_cast<std::size_t>(index)).valid;
}

// Reads either a single control or a composite with named parts. A failure may leave some parts
// filled in, and the valid flag set by addBinding() keeps them from being used.
bool InputAction::parseBinding(Binding& binding) {
  const std::string_view path = trim(binding.path);
  const bool is2D = startsWithI(path, "2DVector(") || startsWithI(path, "Dpad(");
  const bool is1D = startsWithI(path, "1DAxis(");
  if (!is2D && !is1D) {
    binding.shape = Shape::Single;
    return parseControl(path, binding.parts[0]);
  }
  binding.shape = is2D ? Shape::Vector2D : Shape::Axis1D;
  const std::size_t open = path.find('(');
  if (path.back() != ')') return false;
  // Takes the text between the parentheses: for "Dpad(up=x)" open is 4 and the size 10, so 4
  // characters from position 5 give "up=x".
  std::string_view args = path.substr(open + 1, path.size() - open - 2);
  bool any = false;
  while (!args.empty()) {
    const std::size_t comma = args.find(',');
    const std::string_view arg = trim(args.substr(0, comma));
    args = comma == std::string_view::npos ? std::string_view() : args.substr(comma + 1);
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view part = trim(arg.substr(0, eq));
    // The position in these arrays is the index into binding.parts, and evaluate() counts on it:
    // up 0, down 1, left 2, right 3, or negative 0 and positive 1.
    static constexpr std::array<std::string_view, 4> k2D{"up", "down", "left", "right"};
    static constexpr std::array<std::string_view, 2> k1D{"negative", "positive"};
    int index = -1;
    if (is2D) {
      for (std::size_t i = 0; i < k2D.size(); ++i) {
        if (iequals(part, k2D[i])) index = static_cast<int>(i);
      }
    } else {
      for (std::size_t i = 0; i < k1D.size(); ++i) {
        if (iequals(part, k1D[i])) index = static_cast<int>(i);
      }
    }
    if (index < 0) return false;
    if (!parseControl(trim(arg.substr(eq + 1)), binding.parts[static_cast<std::size_t>(index)])) {
      return false;
    }
    any = true;
  }
  // At least one part must be named, so "Dpad()" is invalid, but a direction may be left out.
  return any;
}

// Splits the path into a layout in angle brackets, an optional usage in braces and a single name
// after a slash, then looks the name up among the controls of that layout.
bool InputAction::parseControl(std::string_view path, Control& control) {
  if (path.empty() || path.front() != '<') return false;
  const std::size_t close = path.find('>');
  if (close == std::string_view::npos) return false;
  const std::string_view layout = path.substr(1, close - 1);
  std::string_view rest = path.substr(close + 1);
  std::string_view usage;
  if (!rest.empty() && rest.front() == '{') {
    const std::size_t end = rest.find('}');
    if (end == std::string_view::npos) return false;
    usage = rest.substr(1, end - 1);
    rest = rest.substr(end + 1);
  }
  if (rest.size() < 2 || rest.front() != '/') return false;
  const std::string_view name = rest.substr(1);
  if (name.find('/') != std::string_view::npos) return false;

  if (iequals(layout, "Keyboard")) {
    const auto key = keyFromControlName(name);
    if (!usage.empty() || !key) return false;
    control.source = Source::Key;
    control.key = *key;
    return true;
  }
  if (iequals(layout, "Mouse")) {
    if (!usage.empty()) return false;
    static constexpr std::array<std::string_view, 5> kButtons{
        "leftButton", "rightButton", "middleButton", "backButton", "forwardButton"};
    // The position in kButtons is the button number Input expects, so "backButton" becomes 3.
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
      if (iequals(name, kButtons[i])) {
        control.source = Source::MouseButton;
        control.index = static_cast<int>(i);
        return true;
      }
    }
    if (iequals(name, "delta")) control.source = Source::MouseDelta;
    if (iequals(name, "position")) control.source = Source::MousePosition;
    if (iequals(name, "scroll")) control.source = Source::MouseScroll;
    return control.source != Source::None;
  }
  if (iequals(layout, "XRController")) {
    if (usage.empty()) {
      control.device = DeviceAt::EitherHand;
    } else if (iequals(usage, "LeftHand")) {
      control.device = DeviceAt::LeftHand;
    } else if (iequals(usage, "RightHand")) {
      control.device = DeviceAt::RightHand;
    } else {
      return false;
    }
  } else if (iequals(layout, "XRHMD")) {
    if (!usage.empty()) return false;
    control.device = DeviceAt::Head;
  } else {
    return false;
  }
  for (const auto& entry : deviceControls()) {
    if (iequals(entry.name, name)) {
      control.source = Source::Device;
      control.kind = static_cast<ValueKind>(entry.kind);
      control.index = entry.slot;
      return true;
    }
  }
  return false;
}

void InputAction::enable(World& world) {
  input_ = &world.service<Input>();
  devices_ = &world.service<InputDevices>();
  enabled_ = true;
}

// Turns reading back on with the services fetched earlier; without a previous enable(World&) there
// is no Input to read and the action stays at zero.
void InputAction::enable() { enabled_ = true; }

// Widens each kind of feature to a Vector3 so that bindings of different kinds can be compared. A
// pressed button is (1, 0, 0), a float fills x, and a feature that cannot be read gives zero.
Vector3 InputAction::readDevice(const Control& control, DeviceAt at, Frame frame) const {
  XRNode node = XRNode::Head;
  if (at == DeviceAt::LeftHand) node = XRNode::LeftHand;
  if (at == DeviceAt::RightHand) node = XRNode::RightHand;
  const InputDevice device = devices_->getDeviceAtNode(node);
  auto get = [&]<class T>(Usage<T> usage, T& value) {
    return frame == Frame::Current ? device.tryGetFeatureValue(usage, value)
                                   : devices_->tryGetPreviousFeatureValue(device, usage, value);
  };
  switch (control.kind) {
    case ValueKind::Bool: {
      bool v = false;
      return get(Usage<bool>{control.index, {}}, v) && v ? Vector3{1, 0, 0} : Vector3::zero();
    }
    case ValueKind::Float: {
      float v = 0;
      return get(Usage<float>{control.index, {}}, v) ? Vector3{v, 0, 0} : Vector3::zero();
    }
    case ValueKind::Vector2: {
      Vector2 v;
      return get(Usage<Vector2>{control.index, {}}, v) ? Vector3{v.x, v.y, 0} : Vector3::zero();
    }
    case ValueKind::Vector3: {
      Vector3 v;
      return get(Usage<Vector3>{control.index, {}}, v) ? v : Vector3::zero();
    }
  }
  return Vector3::zero();
}

Vector3 InputAction::evaluate(const Control& control, Frame frame) const {
  const bool now = frame == Frame::Current;
  switch (control.source) {
    case Source::None:
      return Vector3::zero();
    case Source::Key: {
      const bool held = now ? input_->getKey(control.key) : input_->keyHeldLastFrame(control.key);
      return held ? Vector3{1, 0, 0} : Vector3::zero();
    }
    case Source::MouseButton: {
      const bool held = now ? input_->getMouseButton(control.index)
                            : input_->mouseButtonHeldLastFrame(control.index);
      return held ? Vector3{1, 0, 0} : Vector3::zero();
    }
    case Source::MouseDelta: {
      const Vector2 d = now ? input_->mouseDelta() : input_->mouseDeltaLastFrame();
      return {d.x, d.y, 0};
    }
    case Source::MousePosition:
      // No position is kept for the previous frame, so both frames give the same value and the
      // pointer alone causes no press or release edge.
      return input_->mousePosition();
    case Source::MouseScroll: {
      // The previous frame reads as zero, so scrolling on through several frames can count as a
      // press in each of them and scrolling alone causes no release.
      const Vector2 d = now ? input_->mouseScrollDelta() : Vector2::zero();
      return {d.x, d.y, 0};
    }
    case Source::Device: {
      if (control.device != DeviceAt::EitherHand) return readDevice(control, control.device, frame);
      const Vector3 left = readDevice(control, DeviceAt::LeftHand, frame);
      const Vector3 right = readDevice(control, DeviceAt::RightHand, frame);
      // The hand with the larger value wins, the two are not added; on a tie the left is used.
      return right.sqrMagnitude() > left.sqrMagnitude() ? right : left;
    }
  }
  return Vector3::zero();
}

Vector3 InputAction::evaluate(const Binding& binding, Frame frame) const {
  if (!binding.valid) return Vector3::zero();
  // Parts count by magnitude, so a sign is lost: a float control at -0.5 pushes its direction with
  // 0.5.
  auto strength = [&](std::size_t i) { return evaluate(binding.parts[i], frame).magnitude(); };
  switch (binding.shape) {
    case Shape::Single:
      return evaluate(binding.parts[0], frame);
    case Shape::Axis1D:
      return {strength(1) - strength(0), 0, 0};
    case Shape::Vector2D: {
      // Up and right both held give (1, 1), whose squared length 2 brings it down to about (0.71,
      // 0.71); (0.5, 0.5) has 0.5 and stays as it is.
      const Vector2 v{strength(3) - strength(2), strength(0) - strength(1)};
      // Diagonals read as unit length, like a stick pushed to its rim.
      const Vector2 n = v.sqrMagnitude() > 1.0f ? v.normalized() : v;
      return {n.x, n.y, 0};
    }
  }
  return Vector3::zero();
}

Vector3 InputAction::evaluate(Frame frame) const {
  if (!enabled_ || input_ == nullptr) return Vector3::zero();
  Vector3 best;
  for (const auto& binding : bindings_) {
    const Vector3 v = evaluate(binding, frame);
    // Strictly greater, so among equally strong bindings the one added first wins; values are not
    // summed.
    if (v.sqrMagnitude() > best.sqrMagnitude()) best = v;
  }
  return best;
}

// Needs input_ to be set, which wasPressedThisFrame() checks first. Looks at keys and mouse
// buttons alone, the sources for which Input keeps press edges.
bool InputAction::anyButtonWentDown() const {
  for (const auto& binding : bindings_) {
    if (!binding.valid) continue;
    for (const auto& part : binding.parts) {
      if (part.source == Source::Key && input_->getKeyDown(part.key)) return true;
      if (part.source == Source::MouseButton && input_->getMouseButtonDown(part.index)) return true;
    }
  }
  return false;
}

namespace {
bool reaches(const Vector3& v, float pressPoint) {
  const float m = v.magnitude();
  // Without m > 0 a press point of 0 would make a control at rest count as pressed.
  return m > 0.0f && m >= pressPoint;
}
}  // namespace

bool InputAction::isPressed() const { return reaches(evaluate(Frame::Current), pressPoint_); }

bool InputAction::wasPressedThisFrame() const {
  if (!enabled_ || input_ == nullptr) return false;
  // Comes before the edge check, so a second bound key going down while the first is held is not a
  // new press.
  if (reaches(evaluate(Frame::Previous), pressPoint_)) return false;
  // A key tapped within one frame is down and up again before anyone reads it.
  return reaches(evaluate(Frame::Current), pressPoint_) || anyButtonWentDown();
}

bool InputAction::wasReleasedThisFrame() const {
  if (!enabled_ || input_ == nullptr) return false;
  // Compares just the two sampled frames, so a tap that begins and ends between samples gives a
  // press but no release.
  return reaches(evaluate(Frame::Previous), pressPoint_) &&
         !reaches(evaluate(Frame::Current), pressPoint_);
}

Vector2 InputAction::readValueVector2() const {
  const Vector3 v = evaluate(Frame::Current);
  return {v.x, v.y};
}

Vector3 InputAction::readValueVector3() const { return evaluate(Frame::Current); }

}  // namespace engine
