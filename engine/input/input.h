// Keyboard and mouse for gameplay code: key and mouse-button state latched once a frame, named
// axes and buttons, and the cursor lock and visibility the window applies. The window's event
// code, scripts and tests write raw state through the feed.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/key.h"
#include "engine/math/vector.h"

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

inline constexpr int kMouseButtonCount = 5;  // 0 left, 1 right, 2 middle, 3 and 4 side buttons

// Raw input as it arrives; takes effect at the next input sample. A press and release between two
// samples still shows as a press and a release.
class InputFeed {
 public:
  void setKey(Key key, bool down);
  void setMouseButton(int button, bool down);
  // Pixels from the bottom-left corner of the window.
  void setMousePosition(Vector2 pixels);
  // Pixels, +y up; summed until the next sample.
  void addMouseDelta(Vector2 delta);
  void addScrollDelta(Vector2 delta);
  void setScreenSize(int width, int height);
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

 private:
  friend class Input;

  std::bitset<kKeyCount> keys_, pressed_, released_;
  std::bitset<kMouseButtonCount> buttons_, buttonsPressed_, buttonsReleased_;
  Vector2 mousePosition_;
  Vector2 mouseDelta_;
  Vector2 scrollDelta_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

class Input final : public System {
 public:
  // Before the systems that read input in their own input hook (headset drivers, the runtime).
  static constexpr int kOrder = -100;
  // Keyboard axes move towards their target at this rate (units per second).
  static constexpr float kAxisSensitivity = 3.0f;
  static constexpr float kMouseAxisScale = 0.1f;

  explicit Input(World& world);

  int order() const override { return kOrder; }
  void sampleInput() override;

  // Held now / went down this frame / went up this frame.
  bool getKey(Key key) const;
  bool getKeyDown(Key key) const;
  bool getKeyUp(Key key) const;
  bool anyKey() const { return current_.any(); }
  bool anyKeyDown() const { return down_.any(); }

  bool getMouseButton(int button) const;
  bool getMouseButtonDown(int button) const;
  bool getMouseButtonUp(int button) const;
  // Pixels from the bottom-left corner; z is always 0.
  Vector3 mousePosition() const { return {mousePosition_.x, mousePosition_.y, 0.0f}; }
  // Pixels moved this frame, +y up.
  Vector2 mouseDelta() const { return mouseDelta_; }
  Vector2 mouseScrollDelta() const { return scrollDelta_; }

  // "Horizontal" (A/D, left/right arrows) and "Vertical" (S/W, down/up arrows) in -1..1,
  // smoothed; "Mouse X", "Mouse Y" (mouse delta this frame x 0.1); "Mouse ScrollWheel".
  // An unknown name logs an error once and reads 0.
  float getAxis(std::string_view name) const;
  // The same without smoothing: -1, 0 or 1 for the keyboard axes.
  float getAxisRaw(std::string_view name) const;
  // "Jump" (space), "Fire1" (left ctrl, left mouse), "Fire2" (right mouse), "Fire3" (middle
  // mouse), "Submit" (return), "Cancel" (escape).
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;

  CursorLockMode cursorLockState() const { return lockState_; }
  void setCursorLockState(CursorLockMode mode) { lockState_ = mode; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  InputFeed& feed() { return feed_; }
  const InputFeed& feed() const { return feed_; }

 private:
  friend class InputAction;
  enum class Edge { Held, Down, Up };

  bool keyHeldLastFrame(Key key) const;
  bool mouseButtonHeldLastFrame(int button) const;
  Vector2 mouseDeltaLastFrame() const { return previousMouseDelta_; }
  bool button(std::string_view name, Edge edge) const;
  void reportUnknown(std::string_view kind, std::string_view name) const;

  World& world_;
  InputFeed feed_;
  std::bitset<kKeyCount> current_, previous_, down_, up_;
  std::bitset<kMouseButtonCount> buttons_, previousButtons_, buttonsDown_, buttonsUp_;
  Vector2 mousePosition_;
  Vector2 mouseDelta_;
  Vector2 previousMouseDelta_;
  Vector2 scrollDelta_;
  float horizontal_ = 0.0f;
  float vertical_ = 0.0f;
  CursorLockMode lockState_ = CursorLockMode::None;
  bool cursorVisible_ = true;
  struct Reported {
    std::string_view kind;
    std::string name;
  };
  mutable std::vector<Reported> reported_;  // unknown names already logged
};

}  // namespace engine
