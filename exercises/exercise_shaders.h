// The exercises' own shaders, registered under these names in the world's shader library:
// hands that fade and brighten ("_Opacity", "_OutlineOpacity", "_ColorTop", "_ColorBottom",
// "_OutlineColor"), additive glows, veils and the white-out ("_BaseColor"), and the tunnel of
// light ("_BaseColor", "_EmissionColor"). All of them skin on the GPU, so they serve skinned
// meshes (hands, figures) as well as plain ones.
#pragma once

namespace engine {
class World;
}

namespace exercises {

inline constexpr const char* kHandShader = "Mindful/Exercises/Hand";
inline constexpr const char* kGlowShader = "Mindful/Exercises/Glow";
inline constexpr const char* kVeilShader = "Mindful/Exercises/Veil";
inline constexpr const char* kWhiteOutShader = "Mindful/Exercises/WhiteOut";
inline constexpr const char* kTunnelShader = "Mindful/Exercises/Tunnel";

// Registers those not yet registered in this world.
void registerShaders(engine::World& world);

}  // namespace exercises
