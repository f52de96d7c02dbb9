/*
 * Averages a multisampled texture by drawing one triangle over the target and summing the samples
 * of the texel under the pixel in the fragment shader. resolve() checks the arguments, then takes
 * the program for the sample count from program(), which builds it on first use and remembers a
 * failure. The draw runs inside a DrawStateScope, whose constructor saves and neutralises GL state
 * and whose destructor puts it back. Texture unit 0 has to be active before that scope opens and
 * until it closes, since its texture query and restore act on the active unit.
 */
#include "engine/render/gl/gl_sample_resolve.h"

#include <string>

#include "engine/render/gl/gl_shader_stage.h"

namespace engine {

namespace {

// Positions come from gl_VertexID, so the vertex array needs no attributes. For vertex 1, (1 & 1)
// << 2 is 4, and less 1 that gives x = 3.
constexpr const char* kVertex = R"(#version 330 core
void main() {
  // One triangle over the whole viewport: (-1, -1), (3, -1), (-1, 3).
  vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The sample count is a constant so the loop unrolls; the sum in sample order, divided by the
// count, is what a blit resolve computes.
constexpr const char* kFragment = R"(
uniform sampler2DMS mindful_Samples;
out vec4 o_color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 sum = vec4(0.0);
  for (int i = 0; i < SAMPLES; ++i) sum += texelFetch(mindful_Samples, p, i);
  o_color = sum / float(SAMPLES);
}
)";

// Restores the state a draw of the resolve changes.
class DrawStateScope {
 public:
  DrawStateScope() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &texture_);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
    for (std::size_t i = 0; i < kCapabilities.size(); ++i) {
      enabled_[i] = glIsEnabled(kCapabilities[i]);
      glDisable(kCapabilities[i]);
    }
  }
  DrawStateScope(const DrawStateScope&) = delete;
  DrawStateScope& operator=(const DrawStateScope&) = delete;
  // Re-enables just what was on before, as the constructor turned every listed capability off.
  ~DrawStateScope() {
    for (std::size_t i = 0; i < kCapabilities.size(); ++i) {
      if (enabled_[i]) glEnable(kCapabilities[i]);
    }
    glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLuint>(texture_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glBindVertexArray(static_cast<GLuint>(vao_));
    glUseProgram(static_cast<GLuint>(program_));
  }

 private:
  static constexpr std::array<GLenum, 6> kCapabilities = {GL_SCISSOR_TEST, GL_BLEND,
                                                          GL_DEPTH_TEST,   GL_STENCIL_TEST,
                                                          GL_CULL_FACE,    GL_RASTERIZER_DISCARD};
  GLint program_ = 0, vao_ = 0, texture_ = 0;
  GLint viewport_[4] = {};
  GLboolean colorMask_[4] = {};
  std::array<GLboolean, kCapabilities.size()> enabled_{};
};

}  // namespace

GlSampleResolve::~GlSampleResolve() {
  for (const GLuint p : programs_) {
    if (p != 0) glDeleteProgram(p);
  }
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

// `samples` indexes the arrays unchecked, so resolve() tests the range first.
GLuint GlSampleResolve::program(int samples) {
  const auto i = static_cast<std::size_t>(samples);
  if (programs_[i] != 0 || failed_[i]) return programs_[i];
  // #version has to come first, then the count: 4 samples give "#define SAMPLES 4", and the
  // newline that opens kFragment ends that line.
  const std::string fragment =
      std::string("#version 330 core\n#define SAMPLES ") + std::to_string(samples) + kFragment;
  std::string log;  // a program that does not build falls back on the blit, unlogged
  const GLuint vertex = compileGlStage(GL_VERTEX_SHADER, kVertex, log);
  const GLuint fragmentStage = compileGlStage(GL_FRAGMENT_SHADER, fragment, log);
  const GLuint linked = linkGlProgram(vertex, fragmentStage, log);
  if (linked != 0) {
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // glUniform1i acts on the current program. The sampler value 0 stays in the program and
    // matches the unit that resolve() binds to.
    glUseProgram(linked);
    glUniform1i(glGetUniformLocation(linked, "mindful_Samples"), 0);
    glUseProgram(static_cast<GLuint>(current));
  }
  programs_[i] = linked;
  // Keeps a failed count from being compiled again on each call.
  failed_[i] = linked == 0;
  return linked;
}

bool GlSampleResolve::resolve(GLuint texture, int samples, int width, int height) {
  if (samples < 2 || samples > kMaxSamples || width <= 0 || height <= 0) return false;
  const GLuint resolveProgram = program(samples);
  if (resolveProgram == 0) return false;
  if (vao_ == 0) glGenVertexArrays(1, &vao_);

  GLint unit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glActiveTexture(GL_TEXTURE0);
  {
    DrawStateScope keep;
    glUseProgram(resolveProgram);
    glBindVertexArray(vao_);
    glViewport(0, 0, width, height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glActiveTexture(static_cast<GLenum>(unit));
  return true;
}

}  // namespace engine
