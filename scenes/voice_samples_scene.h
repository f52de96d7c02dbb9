// The speech samples: a cube in front of the user that voice commands turn ("rotate up", "rotate
// down", "rotate to the left", "rotate to the right", "stop"), its Controller bound to the voice
// component's recognition event, a panel with a dropdown that GetAvailableMicrophones fills with
// the capture devices, the voice component's on-screen log, and a reporter printing each phrase
// heard and the direction it selects. Without sound devices (headless) the microphone is the
// file microphone playing speech/voice_samples.wav of the data folder ("rotate up", then "stop")
// unless --mic names another file.
// Objects: "Main Camera", "Voice Cube", "Voice", "Voice Log", "Microphones" (the panel) with
// "Dropdown", "Voice Samples Reporter".
#pragma once

namespace engine {
class World;
}

namespace scenes {

inline constexpr const char* kVoiceSamplesSpeech = "speech/voice_samples.wav";

void buildVoiceSamplesScene(engine::World& world);

}  // namespace scenes
