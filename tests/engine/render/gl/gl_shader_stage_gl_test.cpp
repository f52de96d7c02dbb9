/*
 * Checks the two steps that build a GL program: compiling a stage from one or more pieces of
 * source, and linking two stages. Both report through one log string that they append to, and
 * linking takes over the stages, so the caller is left with only the program to delete.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/gl/gl_shader_stage.h"
#include "tests/support/gl_context.h"

namespace engine {
namespace {

constexpr std::string_view kVertex = R"(#version 330 core
out vec2 v_uv;
void main() { v_uv = vec2(0.0); gl_Position = vec4(0.0, 0.0, 0.0, 1.0); })";

using ShaderStageTest = test_support::GlDeviceTest;

TEST_F(ShaderStageTest, PartsCompileAsOneSourceAndLinkIntoAProgram) {
  std::string log;
  // Declarations and their use sit in different parts and one part is empty, so this compiles only
  // if the parts are joined in order.
  const std::string_view fragment[] = {"#version 330 core\n", "", "in vec2 v_uv;\nout vec4 o;\n",
                                       "void main() { o = vec4(v_uv, 0.0, 1.0); }\n"};
  const GLuint vs = compileGlStage(GL_VERTEX_SHADER, kVertex, log);
  const GLuint fs = compileGlStage(GL_FRAGMENT_SHADER, fragment, log);
  ASSERT_NE(vs, 0u) << log;
  ASSERT_NE(fs, 0u) << log;
  const GLuint program = linkGlProgram(vs, fs, log);
  EXPECT_NE(program, 0u) << log;
  EXPECT_EQ(log, "");
  // The stages are the program's alone now.
  EXPECT_FALSE(glIsShader(vs));
  EXPECT_FALSE(glIsShader(fs));
  glDeleteProgram(program);
}

TEST_F(ShaderStageTest, FailuresGiveNoNameAndSayWhichStepFailed) {
  struct Case {
    const char* what;
    std::string_view fragment;
    const char* logStart;
  };
  for (const Case c : {
           Case{"a stage that does not compile", "#version 330 core\nvoid main() { oops }\n",
                "fragment stage: "},
           // Compiles, but a program needs a main function in every stage.
           Case{"stages that do not link",
                "#version 330 core\nout vec4 o;\nvoid paint() { o = vec4(1.0); }\n", "link: "},
       }) {
    SCOPED_TRACE(c.what);
    // Text already in the log must survive, with the failing step's name directly after it.
    std::string log = "earlier; ";
    const GLuint vs = compileGlStage(GL_VERTEX_SHADER, kVertex, log);
    const GLuint fs = compileGlStage(GL_FRAGMENT_SHADER, c.fragment, log);
    // In the first case fs is 0, and linking must pass the failure on without adding its own
    // message in front.
    EXPECT_EQ(linkGlProgram(vs, fs, log), 0u);
    EXPECT_EQ(log.rfind(std::string("earlier; ") + c.logStart, 0), 0u) << log;
    // Something must follow the step's name, such as the driver's message.
    EXPECT_GT(log.size(), std::string("earlier; ").size() + std::string(c.logStart).size());
    if (vs != 0) {
      // A failed link releases the good vertex stage too, or it would leak.
      EXPECT_FALSE(glIsShader(vs));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
}  // namespace engine
