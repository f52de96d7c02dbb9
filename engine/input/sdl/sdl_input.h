// Turns SDL window events into input feed calls: keys by physical position (scancode), mouse
// buttons, motion, wheel and window size. The window's event loop calls it for every event.
#pragma once

union SDL_Event;

namespace engine {

class Input;

// Events that are not input are ignored. Mouse positions are flipped to a bottom-left origin
// using the window size the feed last saw (window size events update it).
void feedSdlEvent(Input& input, const SDL_Event& event);

}  // namespace engine
