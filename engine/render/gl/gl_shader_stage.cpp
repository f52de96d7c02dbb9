/*
 * Compiles a stage from a list of text parts and links two stages into a program, returning 0 on
 * failure and appending the driver's log when GL reports an error. Ownership passes along:
 * compileGlStage() hands its shader to the caller, and linkGlProgram() deletes both, whatever the
 * outcome. A caller can therefore compile both stages and link without checking in between.
 */
#include "engine/render/gl/gl_shader_stage.h"

#include <vector>

namespace engine {

namespace {

// A shader's or a program's log, by the getters of its kind.
std::string infoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter,
                    PFNGLGETSHADERINFOLOGPROC getLog) {
  GLint length = 0;
  getParameter(object, GL_INFO_LOG_LENGTH, &length);
  // A length of 0 still gives a one-byte buffer. A reported length counts the terminating null,
  // which stays in the text.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  getLog(object, length, nullptr, text.data());
  return text;
}

}  // namespace

GLuint compileGlStage(GLenum stage, std::span<const std::string_view> parts, std::string& log) {
  std::vector<const GLchar*> strings;
  std::vector<GLint> lengths;
  strings.reserve(parts.size());
  lengths.reserve(parts.size());
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    strings.push_back(part.data());
    // Explicit lengths let the parts be views without a terminator.
    lengths.push_back(static_cast<GLint>(part.size()));
  }
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, static_cast<GLsizei>(strings.size()), strings.data(), lengths.data());
  glCompileShader(shader);
  GLint status = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return shader;
  log += (stage == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") +
         infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
  glDeleteShader(shader);
  return 0;
}

GLuint linkGlProgram(GLuint vertex, GLuint fragment, std::string& log) {
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Once detached, the deleted shaders are freed at once; the linked program keeps its own code.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  if (status == GL_TRUE) return program;
  log += "link: " + infoLog(program, glGetProgramiv, glGetProgramInfoLog);
  glDeleteProgram(program);
  return 0;
}

}  // namespace engine
