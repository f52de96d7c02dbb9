// Private to the GL back end: compiling GLSL stages and linking them into a program, keeping the
// driver's log on failure, for every program the back end builds.
#pragma once

#include <epoxy/gl.h>

#include <span>
#include <string>
#include <string_view>

namespace engine {

// One stage from its parts, concatenated; 0 with the compiler's log added to `log` on failure.
GLuint compileGlStage(GLenum stage, std::span<const std::string_view> parts, std::string& log);
inline GLuint compileGlStage(GLenum stage, std::string_view source, std::string& log) {
  return compileGlStage(stage, std::span<const std::string_view>(&source, 1), log);
}

// Links the two stages and deletes them; 0 when either is 0 or the link fails (with the linker's
// log added to `log`).
GLuint linkGlProgram(GLuint vertex, GLuint fragment, std::string& log);

}  // namespace engine
