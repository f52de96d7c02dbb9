// Private to the GL back end: the context shared by the back end and every GPU object it made, so
// objects freed after the back end is gone still delete their names on a live context.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <utility>

#include "engine/render/gl/gl_context.h"
#include "engine/render/gl/gl_sample_resolve.h"

namespace engine {

struct GlCaps {
  int maxSamples = 1;
  int maxColorTextureSamples = 1;  // of a multisampled colour texture
  float maxAnisotropy = 1.0f;      // 1 without the anisotropic filtering extension
  int maxTextureSize = 0;
};

// Objects alive on the device, for the back end's statistics and the leak tests.
struct GlObjectCounts {
  int renderTargets = 0;
  int meshes = 0;
  int textures = 0;
  int programs = 0;
};

class GlDevice {
 public:
  explicit GlDevice(std::unique_ptr<GlContext> context);
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  GlContext& context() { return *context_; }
  // Every piece of GL work starts here.
  void makeCurrent() {
    context_->makeCurrent();
    used_ = true;
  }
  // Whether any GL work started since the last call.
  bool takeUsed() { return std::exchange(used_, false); }
  const GlCaps& caps() const { return caps_; }
  GlObjectCounts& counts() { return counts_; }
  // Resolves multisampled colour targets of this device (built on first use).
  GlSampleResolve& sampleResolve() {
    if (!sampleResolve_) sampleResolve_ = std::make_unique<GlSampleResolve>();
    return *sampleResolve_;
  }

 private:
  std::unique_ptr<GlContext> context_;
  GlCaps caps_;
  GlObjectCounts counts_;
  std::unique_ptr<GlSampleResolve> sampleResolve_;
  bool used_ = false;
};

}  // namespace engine
