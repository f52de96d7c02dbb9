/*
 * Passes handmade SDL events to feedSdlEvent and checks the engine input they produce after a
 * world step. Keys are translated by scancode, and mouse coordinates are turned from SDL's
 * top-left origin to a bottom-left one, which relies on the window height from an earlier resize
 * event.
 */
#include "engine/input/sdl/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace engine::test {
namespace {

// Events are built by hand: the translation needs no SDL video subsystem.
SDL_Event keyEvent(Uint32 type, SDL_Scancode code) {
  // The empty braces zero the event, so fields a test doesn't set have a known value.
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}

TEST(SdlInput, KeysByScancode) {
  World world;
  Input& input = world.service<Input>();
  const struct {
    SDL_Scancode code;
    Key key;
  } cases[] = {
      {SDL_SCANCODE_W, Key::W},
      {SDL_SCANCODE_1, Key::Alpha1},
      {SDL_SCANCODE_0, Key::Alpha0},
      {SDL_SCANCODE_F12, Key::F12},
      {SDL_SCANCODE_LEFT, Key::LeftArrow},
      {SDL_SCANCODE_LCTRL, Key::LeftControl},
      {SDL_SCANCODE_RETURN, Key::Return},
  };
  for (const auto& c : cases) {
    feedSdlEvent(input, keyEvent(SDL_KEYDOWN, c.code));
    // Stepping between press and release puts each edge in its own frame, and the release leaves
    // the shared world ready for the next key.
    world.step(0.02f);
    EXPECT_TRUE(input.getKeyDown(c.key)) << controlName(c.key);
    feedSdlEvent(input, keyEvent(SDL_KEYUP, c.code));
    world.step(0.02f);
    EXPECT_TRUE(input.getKeyUp(c.key)) << controlName(c.key);
  }
}

TEST(SdlInput, MouseIsFlippedToABottomLeftOrigin) {
  World world;
  Input& input = world.service<Input>();
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 800;
  // The height must arrive before the motion event, since y is flipped against it: row 0 becomes
  // 600 - 1 - 0 = 599.
  resize.window.data2 = 600;
  feedSdlEvent(input, resize);

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 0;
  motion.motion.xrel = 4;
  motion.motion.yrel = 10;  // down the screen
  feedSdlEvent(input, motion);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  // SDL numbers the right button 3, while the engine's index for it is 1.
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.x = 100;
  click.button.y = 0;
  feedSdlEvent(input, click);
  world.step(0.02f);

  EXPECT_EQ(input.feed().screenHeight(), 600);
  EXPECT_EQ(input.mousePosition(), (Vector3{100, 599, 0}));
  // Only the vertical delta changes sign, since SDL counts y downwards: yrel 10 becomes -10.
  EXPECT_EQ(input.mouseDelta(), (Vector2{4, -10}));
  EXPECT_TRUE(input.getMouseButtonDown(1));
}

}  // namespace
}  // namespace engine::test
