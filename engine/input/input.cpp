/*
 * Turns raw key and mouse writes into a state that stays fixed for a frame. Writes collect in
 * InputFeed as held bits, edge bits and summed deltas; sampleInput() copies them into Input,
 * clears the edges and sums, and then steps the smoothed axes. Queries read the copied state, so
 * their answers hold until the next sample. Named axes and buttons are worked out on top of that
 * state, and unknown names go to reportUnknown().
 */
#include "engine/input/input.h"

#include <array>
#include <cmath>

#include "engine/math/mathf.h"

namespace engine {
namespace {

std::size_t bit(Key key) { return static_cast<std::size_t>(key); }
// None and Count are not keys, so queries for them read false; namedButtons() relies on this to
// leave slots unused.
bool validKey(Key key) { return key != Key::None && key != Key::Count; }
bool validButton(int button) { return button >= 0 && button < kMouseButtonCount; }

// One named button: up to two keys and one mouse button (-1 for none).
struct NamedButton {
  std::string_view name;
  Key keyA;
  Key keyB;
  int mouseButton;
};

const std::array<NamedButton, 6>& namedButtons() {
  static const std::array<NamedButton, 6> table{{
      {"Jump", Key::Space, Key::None, -1},
      {"Fire1", Key::LeftControl, Key::None, 0},
      {"Fire2", Key::None, Key::None, 1},
      {"Fire3", Key::None, Key::None, 2},
      {"Submit", Key::Return, Key::None, -1},
      {"Cancel", Key::Escape, Key::None, -1},
  }};
  return table;
}

// Smoothed keyboard axis: a reversal snaps to 0 first, then the value walks to the target.
float stepAxis(float value, float target, float maxDelta) {
  // At 0.6 with target -1 and maxDelta 0.05 the value goes to 0 and then to -0.05 in one step. A
  // target of 0 skips the snap, so a released axis glides back.
  if (target != 0.0f && value != 0.0f && (target > 0.0f) != (value > 0.0f)) value = 0.0f;
  return mathf::moveTowards(value, target, maxDelta);
}

}  // namespace

void InputFeed::setKey(Key key, bool down) {
  // Dropping an unchanged state keeps the repeated down events of a held key from setting a new
  // press edge.
  if (!validKey(key) || keys_.test(bit(key)) == down) return;
  keys_.set(bit(key), down);
  (down ? pressed_ : released_).set(bit(key));
}

void InputFeed::setMouseButton(int button, bool down) {
  if (!validButton(button)) return;
  const auto b = static_cast<std::size_t>(button);
  if (buttons_.test(b) == down) return;
  buttons_.set(b, down);
  (down ? buttonsPressed_ : buttonsReleased_).set(b);
}

void InputFeed::setMousePosition(Vector2 pixels) { mousePosition_ = pixels; }
void InputFeed::addMouseDelta(Vector2 delta) { mouseDelta_ += delta; }
void InputFeed::addScrollDelta(Vector2 delta) { scrollDelta_ += delta; }

void InputFeed::setScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

Input::Input(World& world) : world_(world) {}

void Input::sampleInput() {
  // Saved before current_ is overwritten, since the edges below and keyHeldLastFrame() depend on
  // it.
  previous_ = current_;
  current_ = feed_.keys_;
  // A tap shorter than a frame still counts as going down (and up) this frame.
  down_ = feed_.pressed_ | (current_ & ~previous_);
  // The stored edges also catch a held key that is released and pressed again between two samples:
  // current_ and previous_ both have it set, yet down_ and up_ report it.
  up_ = feed_.released_ | (~current_ & previous_);
  // Without the reset the same press would show up again next frame.
  feed_.pressed_.reset();
  feed_.released_.reset();

  previousButtons_ = buttons_;
  buttons_ = feed_.buttons_;
  buttonsDown_ = feed_.buttonsPressed_ | (buttons_ & ~previousButtons_);
  buttonsUp_ = feed_.buttonsReleased_ | (~buttons_ & previousButtons_);
  feed_.buttonsPressed_.reset();
  feed_.buttonsReleased_.reset();

  mousePosition_ = feed_.mousePosition_;
  previousMouseDelta_ = mouseDelta_;
  mouseDelta_ = feed_.mouseDelta_;
  scrollDelta_ = feed_.scrollDelta_;
  feed_.mouseDelta_ = Vector2::zero();
  feed_.scrollDelta_ = Vector2::zero();

  const float maxDelta = kAxisSensitivity * world_.time().deltaTime();
  // Has to follow the latch, because getAxisRaw() reads current_. With a deltaTime of 0.02 the
  // step is 3 x 0.02 = 0.06, so going from 0 to 1 takes about a third of a second.
  horizontal_ = stepAxis(horizontal_, getAxisRaw("Horizontal"), maxDelta);
  vertical_ = stepAxis(vertical_, getAxisRaw("Vertical"), maxDelta);
}

bool Input::getKey(Key key) const { return validKey(key) && current_.test(bit(key)); }
bool Input::getKeyDown(Key key) const { return validKey(key) && down_.test(bit(key)); }
bool Input::getKeyUp(Key key) const { return validKey(key) && up_.test(bit(key)); }
bool Input::keyHeldLastFrame(Key key) const { return validKey(key) && previous_.test(bit(key)); }

bool Input::getMouseButton(int button) const {
  return validButton(button) && buttons_.test(static_cast<std::size_t>(button));
}
bool Input::getMouseButtonDown(int button) const {
  return validButton(button) && buttonsDown_.test(static_cast<std::size_t>(button));
}
bool Input::getMouseButtonUp(int button) const {
  return validButton(button) && buttonsUp_.test(static_cast<std::size_t>(button));
}
bool Input::mouseButtonHeldLastFrame(int button) const {
  return validButton(button) && previousButtons_.test(static_cast<std::size_t>(button));
}

float Input::getAxisRaw(std::string_view name) const {
  auto pair = [this](Key negA, Key negB, Key posA, Key posB) {
    const bool neg = getKey(negA) || getKey(negB);
    const bool pos = getKey(posA) || getKey(posB);
    // Opposite keys cancel to 0, while A and the left arrow together still give -1.
    return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
  };
  if (name == "Horizontal") return pair(Key::A, Key::LeftArrow, Key::D, Key::RightArrow);
  if (name == "Vertical") return pair(Key::S, Key::DownArrow, Key::W, Key::UpArrow);
  if (name == "Mouse X") return mouseDelta_.x * kMouseAxisScale;
  if (name == "Mouse Y") return mouseDelta_.y * kMouseAxisScale;
  if (name == "Mouse ScrollWheel") return scrollDelta_.y * kMouseAxisScale;
  reportUnknown("axis", name);
  return 0.0f;
}

float Input::getAxis(std::string_view name) const {
  if (name == "Horizontal") return horizontal_;
  if (name == "Vertical") return vertical_;
  return getAxisRaw(name);
}

bool Input::button(std::string_view name, Edge edge) const {
  for (const auto& entry : namedButtons()) {
    if (entry.name != name) continue;
    auto key = [&](Key k) {
      switch (edge) {
        case Edge::Held:
          return getKey(k);
        case Edge::Down:
          return getKeyDown(k);
        case Edge::Up:
          return getKeyUp(k);
      }
      return false;
    };
    auto mouse = [&](int b) {
      switch (edge) {
        case Edge::Held:
          return getMouseButton(b);
        case Edge::Down:
          return getMouseButtonDown(b);
        case Edge::Up:
          return getMouseButtonUp(b);
      }
      return false;
    };
    // Each slot is asked on its own, so clicking the left mouse button while left ctrl is held
    // makes "Fire1" go down a second time.
    return key(entry.keyA) || key(entry.keyB) || mouse(entry.mouseButton);
  }
  reportUnknown("button", name);
  return false;
}

bool Input::getButton(std::string_view name) const { return button(name, Edge::Held); }
bool Input::getButtonDown(std::string_view name) const { return button(name, Edge::Down); }
bool Input::getButtonUp(std::string_view name) const { return button(name, Edge::Up); }

void Input::reportUnknown(std::string_view kind, std::string_view name) const {
  for (const auto& r : reported_) {
    if (r.kind == kind && r.name == name) return;
  }
  // The name is copied because the caller's view may not last; kind stays a view, so callers must
  // pass a string literal or something that lives as long.
  reported_.push_back({kind, std::string(name)});
  world_.logger().error("Input " + std::string(kind) + " \"" + std::string(name) +
                        "\" is not set up");
}

}  // namespace engine
