/*
 * Polls SDL events and turns them into calls on the input feed, converting key codes, button
 * numbers and the direction of y on the way. pumpSdlEvents drains the queue through feedSdlEvent,
 * then pushes the cursor state held by Input back to SDL. The feed's screen height is shared
 * state: size events set it and later mouse positions are flipped with it, so events must be
 * handled in queue order.
 */
#include "engine/input/sdl/sdl_input.h"

#include <SDL.h>

#include "engine/input/input.h"

namespace engine {
namespace {

Key keyFromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    // Works by offset, so Key::A to Key::Z must stay contiguous and in alphabetical order:
    // SDL_SCANCODE_C is 2 past A and gives Key::C. The digit and function key ranges rely on the
    // same layout.
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  }
  // Scancodes run 1..9 then 0; the key enum runs 0..9.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (code - SDL_SCANCODE_1));
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
  }
  switch (code) {
    case SDL_SCANCODE_0:
      return Key::Alpha0;
    case SDL_SCANCODE_UP:
      return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
      return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
      return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return Key::RightArrow;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
      return Key::Return;
    // Keypad Enter shares a Key with the main one, so the feed cannot tell them apart.
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    default:
      // feedSdlEvent does not filter this out, so setKey is also called with Key::None for
      // unlisted keys.
      return Key::None;
  }
}

// SDL numbers buttons from 1 (left, middle, right, x1, x2); the feed uses left, right, middle.
int buttonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      // Passed on to setMouseButton as it is, for buttons beyond the five known ones.
      return -1;
  }
}

Vector2 flipped(const InputFeed& feed, int x, int y) {
  const int height = feed.screenHeight();
  // With a height of 600, SDL's top row 0 becomes 599 and its bottom row 599 becomes 0. Until a
  // height is known, y is passed through unflipped.
  return {static_cast<float>(x), static_cast<float>(height > 0 ? height - 1 - y : y)};
}

}  // namespace

void feedSdlEvent(Input& input, const SDL_Event& event) {
  InputFeed& feed = input.feed();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      feed.setKey(keyFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      feed.setMouseButton(buttonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      // The click carries its own position, so the pointer is right even if no motion event came
      // before it.
      feed.setMousePosition(flipped(feed, event.button.x, event.button.y));
      break;
    case SDL_MOUSEMOTION:
      feed.setMousePosition(flipped(feed, event.motion.x, event.motion.y));
      // SDL's y grows downwards.
      feed.addMouseDelta(
          {static_cast<float>(event.motion.xrel), static_cast<float>(-event.motion.yrel)});
      break;
    case SDL_MOUSEWHEEL: {
      // SDL negates wheel values when it reports the flipped direction; multiplying by -1 undoes
      // that, so a y of -1 is fed as 1.
      const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      feed.addScrollDelta(
          {sign * static_cast<float>(event.wheel.x), sign * static_cast<float>(event.wheel.y)});
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED) {
        // For window size events data1 is the width and data2 the height. One resize can raise
        // both event kinds, which just sets the same size twice.
        feed.setScreenSize(event.window.data1, event.window.data2);
      }
      break;
    default:
      break;
  }
}

bool pumpSdlEvents(Input& input) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // Quitting returns at once: events still queued are not fed and the cursor state is not
    // applied.
    if (event.type == SDL_QUIT) return false;
    feedSdlEvent(input, event);
  }
  // Every lock mode other than None is treated alike and turns on relative mode, in which SDL
  // keeps reporting motion without the pointer leaving the window.
  const bool locked = input.cursorLockState() != CursorLockMode::None;
  SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(input.cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
  return true;
}

}  // namespace engine
