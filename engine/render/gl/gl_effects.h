// Private to the GL back end: what its effect passes keep from frame to frame (the programs of
// the depth-and-normals pass, the debug lines and post-processing, post-processing's buffers, the
// sample count of the eye buffers) and the helpers they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/rect.h"
#include "engine/render/gl/gl_programs.h"
#include "engine/render/gl/gl_resources.h"

namespace engine {

struct PixelRect;

struct GlEffectsState {
  GlEffectsState();
  GlEffectsState(const GlEffectsState&) = delete;
  GlEffectsState& operator=(const GlEffectsState&) = delete;
  ~GlEffectsState();

  std::unique_ptr<GlProgram> depthNormals;
  std::unique_ptr<GlProgram> lines;
  std::unique_ptr<GlProgram> bloomPrefilter, bloomDown, bloomUp, composite;
  // Post-processing of one viewport size: the camera's image in high range, and the bloom chain
  // (half size, then halving). A few sizes are kept, so cameras of different sizes do not make
  // them anew every frame. A stereo pair keeps both eyes side by side in one set (`halves` 2),
  // each level twice as wide as one eye's.
  struct PostBuffers {
    std::unique_ptr<GlRenderTarget> scene;
    std::vector<std::unique_ptr<GlRenderTarget>> bloom;
    int halves = 1;
    std::uint64_t lastUse = 0;
  };
  static constexpr std::size_t kPostBufferSets = 4;
  std::vector<PostBuffers> post;
  std::uint64_t postUses = 0;
  // The eye buffers' sample count, as the last stereo camera asked (a headset's 4 until then).
  int eyeSamples = 4;
};

// A normalised rectangle in pixels of a width x height target.
PixelRect glPixelRect(const Rect& r, int width, int height);

// Sets linear filtering and clamping on a render target's texture (bound on the upload unit).
void setGlLinearClamp(GLuint texture);

}  // namespace engine
