// The chakra level: seven chakra markers filled by chanting, the voice component listening for
// the level's accepted words, the level's progress text, the voice component's on-screen log,
// and a reporter that writes each word heard and each chakra's progress to the run's timeline.
// Objects: "Main Camera", "Chakra 1".."Chakra 7", "Voice" (the voice component), "Voice Log",
// "Progress" (the level's text) and "Chakra Level" (the level and the reporter).
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildChakraScene(engine::World& world);

}  // namespace scenes
