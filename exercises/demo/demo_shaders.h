// The desktop demo's shader: "Demo/PortalView" shows its main texture at the fragment's place on
// the screen, so a portal's surface shows the part of its partner's view camera image that lies
// behind it. Registered once per world; the result is the shader.
#pragma once

namespace engine {
class Shader;
class World;
}  // namespace engine

namespace demo {

inline constexpr const char* kPortalViewShader = "Demo/PortalView";

engine::Shader& portalViewShader(engine::World& world);

}  // namespace demo
