/*
 * Takes ownership of a context, makes it current and reads the limits the driver reports, then
 * frees the resolve helper on that same context at the end.
 */
#include "engine/render/gl/gl_device.h"

namespace engine {

GlDevice::GlDevice(std::unique_ptr<GlContext> context) : context_(std::move(context)) {
  context_->makeCurrent();
  // Preset because a failed query leaves the variable untouched.
  GLint value = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &value);
  caps_.maxSamples = value > 0 ? value : 1;
  value = 1;
  glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &value);
  caps_.maxColorTextureSamples = value > 0 ? value : 1;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  caps_.maxTextureSize = value;
  if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
    GLfloat most = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    caps_.maxAnisotropy = most > 1.0f ? most : 1.0f;
  }
}

GlDevice::~GlDevice() {
  // Deleting GL names needs the context current; there is nothing to do if the helper was never
  // built.
  if (sampleResolve_) {
    context_->makeCurrent();
    sampleResolve_.reset();
  }
}

}  // namespace engine
