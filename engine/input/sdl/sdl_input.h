// Turns SDL window events into input feed calls: keys by physical position (scancode), mouse
// buttons, motion, wheel and window size. The window's event loop calls it once a frame.
#pragma once

union SDL_Event;

namespace engine {

class Input;

// Events that are not input are ignored. Mouse positions are flipped to a bottom-left origin
// using the window size the feed last saw (window size events update it).
void feedSdlEvent(Input& input, const SDL_Event& event);

// Feeds every pending window event to `input`, then applies its cursor lock and visibility to
// the window. False once the user asked to close the window.
bool pumpSdlEvents(Input& input);

}  // namespace engine
