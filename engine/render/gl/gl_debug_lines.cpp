// Debug lines: one-pixel lines over a camera pass, those that ask for it hidden by the scene in
// front of them.
#include "engine/render/gl/gl_backend_state.h"

namespace engine {

namespace {

constexpr std::string_view kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_color;
uniform mat4 mindful_MatrixVP;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = mindful_MatrixVP * vec4(a_position, 1.0);
}
)";

constexpr std::string_view kFragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

const GlShaderSource& source() {
  static const GlShaderSource kSource{
      "Hidden/DebugLines", {kVertex, {}}, {kFragment, {}, {}}, false, false};
  return kSource;
}

}  // namespace

// Draws into the framebuffer and viewport that are already bound; the target is consulted only for
// its attachments. Lines go out in up to two batches, depth-tested ones first, so the untested
// ones end up on top.
void GlRenderBackend::State::drawDebugLines(std::span<const DebugLine> lines, const Pass& pass) {
  if (lines.empty() || pass.target == nullptr || !pass.target->hasColor()) return;
  GlProgram* program = effectProgram(effects.lines, source());
  if (program == nullptr) return;
  glUseProgram(program->name());
  if (program->builtins().matrixVP >= 0) {
    glUniformMatrix4fv(program->builtins().matrixVP, 1, GL_FALSE, pass.viewProjection.data());
  }
  glEnable(GL_BLEND);
  // Alpha accumulates as coverage instead of being multiplied by itself: 0.5 drawn over 0.5 leaves
  // 0.5 + 0.5 * 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The scene's depth stays as it is, so lines do not hide each other or anything drawn later.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glLineWidth(1.0f);
  for (const bool depthTested : {true, false}) {
    // The stream vector is shared with the other stream draws, so each batch starts by emptying
    // it.
    stream.clear();
    for (const DebugLine& l : lines) {
      if (l.depthTest != depthTested) continue;
      const Color& c = l.color;
      stream.push_back({{l.from.x, l.from.y, l.from.z}, {}, {}, {c.r, c.g, c.b, c.a}});
      stream.push_back({{l.to.x, l.to.y, l.to.z}, {}, {}, {c.r, c.g, c.b, c.a}});
    }
    if (stream.empty()) continue;
    // Without a depth buffer there is nothing to compare with, and lines that ask for the test are
    // drawn unhidden.
    if (depthTested && pass.target->hasDepth()) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.size() * sizeof(GlVertex)),
                 stream.data(), GL_STREAM_DRAW);
    glBindVertexArray(streamVao);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(stream.size()));
    glBindVertexArray(0);
    ++stats.drawCalls;
  }
}

}  // namespace engine
