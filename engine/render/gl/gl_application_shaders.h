// Private to the GL back end: the programs of application shaders (engine/render/shader_library.h)
// are their registered stages with the back end's preludes in front.
#pragma once

#include "engine/render/gl/gl_programs.h"

namespace engine {

class World;
class Shader;

// The GLSL of a shader registered in the world's shader library, assembled on first use and
// kept with the source; null for shaders the library does not hold.
const GlShaderSource* glApplicationSource(World& world, const Shader& shader);

}  // namespace engine
