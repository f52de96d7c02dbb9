/*
 * Translates between keys and the control names used in binding paths. Both directions scan one
 * shared table, so a name added there works for lookup and for display alike. Extra spellings are
 * handled apart from the table and work only from name to key.
 */
#include "engine/input/key.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

struct KeyName {
  Key key;
  std::string_view name;
};

// One entry per key except None, hence kKeyCount - 1. A key added to the enum needs a row here: a
// missing one would leave a zeroed entry, Key::None with an empty name, which an empty search
// string would match.
const std::array<KeyName, kKeyCount - 1>& keyNames() {
  // Built on the first call and then kept. The names view string literals, so views handed out by
  // controlName stay valid for the whole run.
  static const std::array<KeyName, kKeyCount - 1> table{{
      {Key::A, "a"},
      {Key::B, "b"},
      {Key::C, "c"},
      {Key::D, "d"},
      {Key::E, "e"},
      {Key::F, "f"},
      {Key::G, "g"},
      {Key::H, "h"},
      {Key::I, "i"},
      {Key::J, "j"},
      {Key::K, "k"},
      {Key::L, "l"},
      {Key::M, "m"},
      {Key::N, "n"},
      {Key::O, "o"},
      {Key::P, "p"},
      {Key::Q, "q"},
      {Key::R, "r"},
      {Key::S, "s"},
      {Key::T, "t"},
      {Key::U, "u"},
      {Key::V, "v"},
      {Key::W, "w"},
      {Key::X, "x"},
      {Key::Y, "y"},
      {Key::Z, "z"},
      {Key::Alpha0, "0"},
      {Key::Alpha1, "1"},
      {Key::Alpha2, "2"},
      {Key::Alpha3, "3"},
      {Key::Alpha4, "4"},
      {Key::Alpha5, "5"},
      {Key::Alpha6, "6"},
      {Key::Alpha7, "7"},
      {Key::Alpha8, "8"},
      {Key::Alpha9, "9"},
      {Key::UpArrow, "upArrow"},
      {Key::DownArrow, "downArrow"},
      {Key::LeftArrow, "leftArrow"},
      {Key::RightArrow, "rightArrow"},
      {Key::Space, "space"},
      {Key::Escape, "escape"},
      {Key::Return, "return"},
      {Key::Tab, "tab"},
      {Key::LeftShift, "leftShift"},
      {Key::RightShift, "rightShift"},
      {Key::LeftControl, "leftCtrl"},
      {Key::RightControl, "rightCtrl"},
      {Key::F1, "f1"},
      {Key::F2, "f2"},
      {Key::F3, "f3"},
      {Key::F4, "f4"},
      {Key::F5, "f5"},
      {Key::F6, "f6"},
      {Key::F7, "f7"},
      {Key::F8, "f8"},
      {Key::F9, "f9"},
      {Key::F10, "f10"},
      {Key::F11, "f11"},
      {Key::F12, "f12"},
  }};
  return table;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The loop below indexes both strings with one counter, so it relies on equal lengths.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold
    // for non-ASCII bytes, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view controlName(Key key) {
  for (const auto& entry : keyNames()) {
    if (entry.key == key) return entry.name;
  }
  // Reached for Key::None and Key::Count, which have no row.
  return {};
}

std::optional<Key> keyFromControlName(std::string_view name) {
  // These aliases do not survive a round trip: "enter" gives Key::Return, whose controlName is
  // "return".
  if (equalsIgnoringCase(name, "enter")) return Key::Return;
  if (equalsIgnoringCase(name, "shift")) return Key::LeftShift;
  if (equalsIgnoringCase(name, "ctrl")) return Key::LeftControl;
  for (const auto& entry : keyNames()) {
    if (equalsIgnoringCase(entry.name, name)) return entry.key;
  }
  // An unknown name is told apart from Key::None by returning no value at all.
  return std::nullopt;
}

}  // namespace engine
