// The keyboard keys the engine knows, with the control names used in input-action binding paths
// ("<Keyboard>/space", "<Keyboard>/w", "<Keyboard>/leftArrow").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Key : std::uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Space,
  Escape,
  Return,
  Tab,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count,
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// "a", "1", "space", "leftArrow", "f5"...; empty for None.
std::string_view controlName(Key key);
// Inverse of controlName, ignoring case; also "enter" for Return and "ctrl"/"shift" for the
// left keys.
std::optional<Key> keyFromControlName(std::string_view name);

}  // namespace engine
