// Private to the GL back end: the GPU copies of meshes, images and render textures, kept in the
// back-end slots of their engine objects, and the vertex layout every program reads.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/backend_resource.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/texture.h"

namespace engine {

class Mesh;

// Interleaved so one buffer feeds every program; attributes a mesh lacks get neutral values.
struct GlVertex {
  float position[3];
  float normal[3];
  float uv[2];
  float color[4];
};

// Points the bound vertex array at GlVertex records in the bound array buffer.
void setGlVertexLayout();

// Keeps the draw and read framebuffer bindings of a scope as they were.
class GlFramebufferScope {
 public:
  GlFramebufferScope();
  GlFramebufferScope(const GlFramebufferScope&) = delete;
  GlFramebufferScope& operator=(const GlFramebufferScope&) = delete;
  ~GlFramebufferScope();

 private:
  GLint draw_ = 0;
  GLint read_ = 0;
};

class GlMesh final : public BackendResource {
 public:
  struct SubMesh {
    GLsizei count = 0;
    std::size_t byteOffset = 0;
  };

  explicit GlMesh(std::shared_ptr<GlDevice> device);
  ~GlMesh() override;

  // Vertices and every submesh's 32-bit indices; remembers the mesh version.
  void upload(const Mesh& mesh);

  const GlDevice* device() const { return device_.get(); }
  std::uint64_t version() const { return version_; }
  GLuint vertexArray() const { return vao_; }
  // The mesh had bone weights at its last upload (attributes 4 and 5 are fed).
  bool hasBoneWeights() const { return skinned_; }
  const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }

 private:
  std::shared_ptr<GlDevice> device_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLuint skinVbo_ = 0;  // bone indices and weights, made for the first mesh that has them
  bool skinned_ = false;
  std::uint64_t version_ = 0;
  std::vector<SubMesh> subMeshes_;
  std::vector<GlVertex> scratch_;
};

// Wrap, filter and anisotropy of a texture object (bound to GL_TEXTURE_2D by the call).
void applyGlSampler(GLuint texture, const Texture& settings, bool hasMips, const GlCaps& caps);

class GlTexture final : public BackendResource {
 public:
  explicit GlTexture(std::shared_ptr<GlDevice> device);
  ~GlTexture() override;

  // Pixels, mip chain and sampler settings; remembers the texture version.
  void upload(const Texture2D& texture);

  const GlDevice* device() const { return device_.get(); }
  std::uint64_t version() const { return version_; }
  GLuint name() const { return name_; }

 private:
  std::shared_ptr<GlDevice> device_;
  GLuint name_ = 0;
  std::uint64_t version_ = 0;
};

// A framebuffer with a sampled colour texture (or a depth texture for the Depth format) and an
// optional depth buffer; with multisampling it draws into sample buffers resolved on demand.
class GlRenderTarget final : public BackendResource {
 public:
  // Null with `error` set when the driver refuses the combination.
  static std::unique_ptr<GlRenderTarget> create(std::shared_ptr<GlDevice> device,
                                                const RenderTextureDescriptor& descriptor,
                                                std::string& error);
  ~GlRenderTarget() override;

  const GlDevice* device() const { return device_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }
  bool hasColor() const { return !depthOnly_; }
  bool hasDepth() const { return depthOnly_ || depthBits_ > 0; }
  bool isDepthFormat() const { return depthOnly_; }
  const RenderTextureDescriptor& descriptor() const { return descriptor_; }

  // The framebuffer to draw into (or copy from). Samples left behind by a draw into the sampled
  // texture first take their pixel's colour again; framebuffer bindings are kept.
  GLuint drawFramebuffer();
  // The single-sample framebuffer holding the sampled texture; call resolve() first.
  GLuint resolvedFramebuffer() const { return fbo_; }
  // The texture shaders sample: colour, or depth for the Depth format.
  GLuint texture() const { return depthOnly_ ? depthTexture_ : colorTexture_; }

  // The multisampled colour texture holding the samples, 0 without multisampling or while the
  // samples are behind the sampled texture; its samples are read unresolved (the resolve stays
  // pending for the next ordinary reader).
  GLuint sampleTexture() const {
    return depthOnly_ || samplesBehind_ || !samplesSized_ ? 0 : msaaColor_;
  }
  int storedSamples() const { return storedSamples_; }
  // Colour is stored as 8-bit fractions (what a resolve rounds to).
  bool colorHoldsBytes() const;

  // Drawing happened: samples and mips are stale.
  void markDrawn() { dirty_ = true; }
  // For a pass that gives every pixel of the target one colour (a full-screen composite, depth
  // untouched): it may draw into the sampled texture straight away, which is what drawing every
  // sample and resolving them would give, and the samples follow only if drawn into again.
  // Returns that framebuffer; call markResolvedDrawn() after.
  GLuint resolvedDrawFramebuffer() const { return fbo_; }
  void markResolvedDrawn();
  // Resolves samples and rebuilds mips when stale; framebuffer bindings are kept.
  void resolve();

  // Sampler settings last applied (the texture's version).
  std::uint64_t samplerVersion = 0;
  // Holds both eyes of a stereo camera side by side (a copy to the display splits it).
  bool sideBySide = false;

 private:
  explicit GlRenderTarget(std::shared_ptr<GlDevice> device);
  bool build(std::string& error);
  // (Re)specifies the multisampled colour and depth storage at that size; bindings are kept.
  void storeSamples(int width, int height);
  // Copies the whole target between two of its framebuffers, whatever the scissor box.
  void blitWhole(GLuint from, GLuint to, GLbitfield mask) const;

  std::shared_ptr<GlDevice> device_;
  RenderTextureDescriptor descriptor_;
  int width_ = 0, height_ = 0, samples_ = 1, depthBits_ = 0;
  int storedSamples_ = 1;  // in the multisampled colour texture
  bool depthOnly_ = false;
  bool mips_ = false;
  bool dirty_ = false;
  bool samplesBehind_ = false;  // the sampled texture was drawn into since the samples were
  bool samplesSized_ = true;    // the samples have the target's size (not yet drawn into: 1 x 1)
  GLuint fbo_ = 0, colorTexture_ = 0, depthTexture_ = 0, depthBuffer_ = 0;
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
};

}  // namespace engine
