// Private to the GL back end: averages the samples of a multisampled colour texture into the
// bound single-sample framebuffer with a full-screen triangle. A program of our own is kept by the
// driver's shader cache between runs; a software driver compiles its own resolve blit anew in
// every process, which costs a snapshot run more than drawing its frames.
#pragma once

#include <epoxy/gl.h>

#include <array>

namespace engine {

class GlSampleResolve {
 public:
  GlSampleResolve() = default;
  GlSampleResolve(const GlSampleResolve&) = delete;
  GlSampleResolve& operator=(const GlSampleResolve&) = delete;
  // Deletes its names: the context must be current.
  ~GlSampleResolve();

  // Draws the average of `texture`'s `samples` (2 to kMaxSamples) into the whole of the bound
  // draw framebuffer, `width` x `height`. Leaves every GL state it touches as it found it
  // (framebuffer bindings included). False, with nothing drawn, when the program cannot be
  // built or `samples` is outside its range: the caller resolves another way.
  bool resolve(GLuint texture, int samples, int width, int height);

  static constexpr int kMaxSamples = 16;

 private:
  GLuint program(int samples);

  std::array<GLuint, kMaxSamples + 1> programs_{};  // by sample count, 0 until built
  std::array<bool, kMaxSamples + 1> failed_{};
  GLuint vao_ = 0;
};

}  // namespace engine
