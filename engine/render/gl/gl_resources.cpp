/*
 * Keeps the GPU copies of meshes, images and render textures. Meshes and images are sent whole at
 * each upload, and the engine object's version is stored with them for comparison. A render target
 * is built once from its descriptor; after that, flags track whether its samples, its sampled
 * texture or its mips are out of date. Drawing is followed by markDrawn() or markResolvedDrawn(),
 * and a reader of the texture calls resolve() first. The objects share the device, count
 * themselves in it and make its context current before deleting their GL names.
 */
#include "engine/render/gl/gl_resources.h"

#include <algorithm>

#include "engine/render/gl/gl_mip_chain.h"
#include "engine/render/gl/gl_skinning.h"
#include "engine/render/mesh.h"

namespace engine {

// GlTexture::upload() hands the pixel array to GL as it lies in memory, four bytes to a pixel.
static_assert(sizeof(Color32) == 4, "Color32 uploads as RGBA8");
// 3 + 3 + 2 + 4 floats, so records lie 48 bytes apart with no padding between them.
static_assert(sizeof(GlVertex) == 12 * sizeof(float), "GlVertex is tightly packed");

namespace {

struct ColorFormat {
  GLenum internal, format, type;
};

// Default, ARGB32 and Depth share the RGBA8 result after the switch. For Depth it is only a
// placeholder: build() makes no colour texture then, and colorHoldsBytes() tests depthOnly_ before
// it looks at the type.
ColorFormat colorFormat(RenderTextureFormat f) {
  switch (f) {
    case RenderTextureFormat::DefaultHDR:
    case RenderTextureFormat::ARGBHalf:
      return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case RenderTextureFormat::ARGBFloat:
      return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case RenderTextureFormat::RGHalf:
      return {GL_RG16F, GL_RG, GL_HALF_FLOAT};
    case RenderTextureFormat::RHalf:
      return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case RenderTextureFormat::RFloat:
      return {GL_R32F, GL_RED, GL_FLOAT};
    case RenderTextureFormat::R8:
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case RenderTextureFormat::Default:
    case RenderTextureFormat::ARGB32:
    case RenderTextureFormat::Depth:
      break;
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// The attachment point travels with the format because a packed depth and stencil buffer has to be
// attached to both at once.
struct DepthFormat {
  GLenum internal, format, type, attachment;
};

// Rounds up to the next format: 16 bits or fewer give 16, 17 to 24 give 24 with 8 bits of stencil,
// and more give 32-bit float without stencil. Zero also gives the 16-bit entry, so callers test
// for "no depth" themselves.
DepthFormat depthFormat(int bits) {
  if (bits <= 16)
    return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_ATTACHMENT};
  if (bits <= 24)
    return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
            GL_DEPTH_STENCIL_ATTACHMENT};
  return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_ATTACHMENT};
}

// Counts the levels down to 1x1 by halving the longer side: 640x480 goes 640, 320, 160, 80, 40,
// 20, 10, 5, 2, 1, which makes 10.
int mipLevels(int width, int height) {
  int levels = 1;
  for (int size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

std::string framebufferStatusText(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
      return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
      return "missing attachment";
    case GL_FRAMEBUFFER_UNSUPPORTED:
      return "unsupported format combination";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
      return "inconsistent multisampling";
    default:
      return "status " + std::to_string(status);
  }
}

}  // namespace

// GL records the array buffer bound at each pointer call in the vertex array, so both must be
// bound beforehand. Locations 0 to 3 are set here; 4 and 5 belong to the bone data.
void setGlVertexLayout() {
  constexpr auto stride = static_cast<GLsizei>(sizeof(GlVertex));
  // With a buffer bound, GL reads the pointer argument as a byte offset into it.
  const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(GlVertex, color)));
}

// Both bindings are saved because binding GL_FRAMEBUFFER replaces the two together, and they may
// differ.
GlFramebufferScope::GlFramebufferScope() {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
}

GlFramebufferScope::~GlFramebufferScope() {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
}

// --- Meshes ---

GlMesh::GlMesh(std::shared_ptr<GlDevice> device) : device_(std::move(device)) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  setGlVertexLayout();
  // The index buffer binding is part of the vertex array's state, so it is made before the array
  // is unbound. upload() relies on this: it binds vao_ and never ibo_.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
  ++device_->counts().meshes;
}

GlMesh::~GlMesh() {
  // GL deletes names in whichever context is current, so the device's own has to be current first.
  // device_ is released only after this body has run.
  device_->makeCurrent();
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  if (skinVbo_ != 0) glDeleteBuffers(1, &skinVbo_);
  --device_->counts().meshes;
}

// The position count decides the vertex count. A shorter array is filled up with zero normals,
// zero uv or white: with 4 positions and 2 colours, vertices 2 and 3 become white.
void GlMesh::upload(const Mesh& mesh) {
  const auto& positions = mesh.vertices();
  const auto& normals = mesh.normals();
  const auto& uv = mesh.uv();
  const auto& colors = mesh.colors();
  // A member rather than a local, so repeated uploads reuse its memory.
  scratch_.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    GlVertex& v = scratch_[i];
    const Vector3 p = positions[i];
    const Vector3 n = i < normals.size() ? normals[i] : Vector3::zero();
    const Vector2 t = i < uv.size() ? uv[i] : Vector2::zero();
    const Color c = i < colors.size() ? colors[i] : Color::white();
    v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {c.r, c.g, c.b, c.a}};
  }
  // Stays bound until the indices are written, since the GL_ELEMENT_ARRAY_BUFFER calls below reach
  // ibo_ through it.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(GlVertex)),
               scratch_.data(), GL_STATIC_DRAW);
  skinned_ = uploadGlBoneWeights(mesh, skinVbo_);

  // The total is needed first: the buffer is allocated once at full size and then filled one
  // submesh at a time.
  std::size_t total = 0;
  for (int s = 0; s < mesh.subMeshCount(); ++s) total += mesh.triangles(s).size();
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(std::uint32_t)),
               nullptr, GL_STATIC_DRAW);
  subMeshes_.clear();
  std::size_t offset = 0;
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& indices = mesh.triangles(s);
    const std::size_t bytes = indices.size() * sizeof(std::uint32_t);
    // An empty submesh sends nothing but still gets its entry below, so positions in subMeshes_
    // match the mesh's submesh numbers.
    if (bytes > 0) {
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset),
                      static_cast<GLsizeiptr>(bytes), indices.data());
    }
    // Offsets are in bytes, counts in indices: submeshes of 6 and 3 indices give {6, 0} and {3,
    // 24}.
    subMeshes_.push_back({static_cast<GLsizei>(indices.size()), offset});
    offset += bytes;
  }
  glBindVertexArray(0);
  version_ = mesh.version();
}

// --- Images ---

void applyGlSampler(GLuint texture, const Texture& settings, bool hasMips, const GlCaps& caps) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint wrap = GL_REPEAT;
  switch (settings.wrapMode()) {
    case TextureWrapMode::Clamp:
      wrap = GL_CLAMP_TO_EDGE;
      break;
    case TextureWrapMode::Mirror:
      wrap = GL_MIRRORED_REPEAT;
      break;
    case TextureWrapMode::Repeat:
      break;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Mip-maps matter only when a texture is shrunk, so only the minifying filter has mip variants.
  // Without mips, Bilinear and Trilinear both come down to GL_LINEAR.
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  switch (settings.filterMode()) {
    case FilterMode::Point:
      minFilter = magFilter = GL_NEAREST;
      break;
    case FilterMode::Bilinear:
      minFilter = hasMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
      break;
    case FilterMode::Trilinear:
      minFilter = hasMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
      break;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  // With a driver limit of 16, a level of 0 becomes 1, 9 stays 9 and 32 becomes 16.
  if (caps.maxAnisotropy > 1.0f) {
    // Level 0 and 1 both mean off; point filtering never blends texels. Without mip-maps there
    // are no coarser levels to blend, so anisotropy would only cost time and blur the picture:
    // the texture keeps its level, the sampler stays off.
    const float level =
        settings.filterMode() == FilterMode::Point || !hasMips
            ? 1.0f
            : std::clamp(static_cast<float>(settings.anisoLevel()), 1.0f, caps.maxAnisotropy);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
  }
}

GlTexture::GlTexture(std::shared_ptr<GlDevice> device) : device_(std::move(device)) {
  glGenTextures(1, &name_);
  ++device_->counts().textures;
}

GlTexture::~GlTexture() {
  device_->makeCurrent();
  glDeleteTextures(1, &name_);
  --device_->counts().textures;
}

void GlTexture::upload(const Texture2D& texture) {
  glBindTexture(GL_TEXTURE_2D, name_);
  // Rows of four-byte pixels are multiples of 4 at any width, so GL expects no padding between
  // them. The setting belongs to the context, so it is not taken for granted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const bool empty = texture.width() <= 0 || texture.height() <= 0;
  // An empty image samples as transparent black rather than leaving the texture incomplete.
  const std::vector<Color32> none{Color32{0, 0, 0, 0}};
  // Level 0 is read straight from the texture's own pixels, without a copy.
  const std::vector<Color32>* level = empty ? &none : &texture.pixels32();
  int width = empty ? 1 : texture.width(), height = empty ? 1 : texture.height();
  // The mip chain is built on the CPU (see gl_mip_chain.h), from the image itself for the first
  // level below it.
  std::vector<Color32> halved, next;
  // Runs down to 1x1 because a mip filter needs the full chain: a 5x3 image is sent as 5x3, 2x1
  // and 1x1.
  for (GLint mip = 0;; ++mip) {
    glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 level->data());
    if (width == 1 && height == 1) break;
    // From the second pass on, level points at halved, so the result goes into next and the two
    // are swapped afterwards. The size passed is still that of the source; it is halved only after
    // the call.
    halveImage(*level, width, height, next);
    halved.swap(next);
    level = &halved;
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
  }
  applyGlSampler(name_, texture, true, device_->caps());
  version_ = texture.version();
}

// --- Render targets ---

std::unique_ptr<GlRenderTarget> GlRenderTarget::create(std::shared_ptr<GlDevice> device,
                                                       const RenderTextureDescriptor& descriptor,
                                                       std::string& error) {
  // The constructor is private, so std::make_unique cannot reach it. If build() fails, the
  // destructor frees whatever it had made by then.
  std::unique_ptr<GlRenderTarget> target(new GlRenderTarget(std::move(device)));
  target->descriptor_ = descriptor;
  if (!target->build(error)) return nullptr;
  return target;
}

GlRenderTarget::GlRenderTarget(std::shared_ptr<GlDevice> device) : device_(std::move(device)) {
  // Counted here rather than after a successful build, so the destructor's decrement balances for
  // failed targets too.
  ++device_->counts().renderTargets;
}

// Checks the size, settles the sample and depth counts, makes the single-sample framebuffer that
// shaders read from, and then, for more than one sample, a second one to draw into. Each
// framebuffer is checked for completeness before going on.
bool GlRenderTarget::build(std::string& error) {
  const GlCaps& caps = device_->caps();
  width_ = descriptor_.width;
  height_ = descriptor_.height;
  if (width_ <= 0 || height_ <= 0 || width_ > caps.maxTextureSize ||
      height_ > caps.maxTextureSize) {
    error = "size " + std::to_string(width_) + "x" + std::to_string(height_) + " is outside 1.." +
            std::to_string(caps.maxTextureSize);
    return false;
  }
  depthOnly_ = descriptor_.format == RenderTextureFormat::Depth;
  // A Depth target without a bit count still needs a depth texture, so it gets 24 bits.
  depthBits_ = depthOnly_ && descriptor_.depthBits <= 0 ? 24 : descriptor_.depthBits;
  // Colour samples live in a texture the resolve program reads.
  const int mostSamples =
      depthOnly_ ? caps.maxSamples : std::min(caps.maxSamples, caps.maxColorTextureSamples);
  // The request is cut to what the driver offers: 8 with a limit of 4 gives 4, and 0 gives 1. The
  // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
  // allow.
  samples_ = std::clamp(descriptor_.antiAliasing, 1, std::max(mostSamples, 1));
  mips_ = descriptor_.useMipMap && !depthOnly_;

  // Restores the caller's framebuffers on every return below, the failing ones included.
  GlFramebufferScope keep;
  const ColorFormat color = colorFormat(descriptor_.format);
  const DepthFormat depth = depthFormat(depthBits_);

  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (depthOnly_) {
    glGenTextures(1, &depthTexture_);
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(depth.internal), width_, height_, 0,
                 depth.format, depth.type, nullptr);
    // Only level 0 exists. GL's default maximum level is far higher and would leave the texture
    // incomplete under a mip filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, depth.attachment, GL_TEXTURE_2D, depthTexture_, 0);
    // There is no colour attachment, so colour drawing and reading are switched off; older GL
    // rules call the framebuffer incomplete otherwise.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  } else {
    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    const int levels = mips_ ? mipLevels(width_, height_) : 1;
    // Reserves each level without contents; 8x2 gives 8x2, 4x1, 2x1 and 1x1. resolve() fills the
    // lower ones when mips are generated automatically.
    for (int level = 0, w = width_, h = height_; level < levels; ++level) {
      glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(color.internal), w, h, 0, color.format,
                   color.type, nullptr);
      w = std::max(w / 2, 1);
      h = std::max(h / 2, 1);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    // With multisampling, depth belongs to the sample framebuffer instead, because the attachments
    // of one framebuffer must have the same sample count.
    if (depthBits_ > 0 && samples_ == 1) {
      glGenRenderbuffers(1, &depthBuffer_);
      glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
      glRenderbufferStorage(GL_RENDERBUFFER, depth.internal, width_, height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, depth.attachment, GL_RENDERBUFFER, depthBuffer_);
    }
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "framebuffer " + framebufferStatusText(status);
    return false;
  }

  if (samples_ > 1) {
    glGenFramebuffers(1, &msaaFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    if (!depthOnly_) glGenTextures(1, &msaaColor_);
    if (depthBits_ > 0) glGenRenderbuffers(1, &msaaDepth_);
    // Colour samples get their size at the first draw into them (see drawFramebuffer): a target
    // whose samples are never drawn into (an eye the composite fills directly) should not have
    // the driver clear them. One texel tells now whether the driver takes the format and count.
    samplesSized_ = depthOnly_;
    storeSamples(samplesSized_ ? width_ : 1, samplesSized_ ? height_ : 1);
    if (!depthOnly_) {
      // The driver may store more samples than asked for; the resolve averages all it holds.
      GLint stored = samples_;
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msaaColor_);
      glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &stored);
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
      // sampleResolve() is given this count, while samples_ stays the number asked for when
      // storage is specified again.
      storedSamples_ = std::max(stored, samples_);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                             msaaColor_, 0);
    } else {
      glDrawBuffer(GL_NONE);
      glReadBuffer(GL_NONE);
    }
    if (msaaDepth_ != 0) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, depth.attachment, GL_RENDERBUFFER, msaaDepth_);
    }
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      error = "multisampled framebuffer " + framebufferStatusText(status);
      return false;
    }
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  return true;
}

GlRenderTarget::~GlRenderTarget() {
  // Names never made are 0, which GL ignores.
  device_->makeCurrent();
  const GLuint framebuffers[] = {fbo_, msaaFbo_};
  glDeleteFramebuffers(2, framebuffers);
  const GLuint textures[] = {colorTexture_, depthTexture_, msaaColor_};
  glDeleteTextures(3, textures);
  const GLuint renderbuffers[] = {depthBuffer_, msaaDepth_};
  glDeleteRenderbuffers(2, renderbuffers);
  --device_->counts().renderTargets;
}

// Without multisampling this is the sampled texture's own framebuffer. Otherwise the samples are
// brought up to date in order: full-size storage first, as respecifying it discards the contents,
// then the colour copied back. The call does not mark the target as drawn; that is left to the
// caller.
GLuint GlRenderTarget::drawFramebuffer() {
  if (msaaFbo_ == 0) return fbo_;
  if (!samplesSized_) {
    samplesSized_ = true;
    storeSamples(width_, height_);
  }
  if (samplesBehind_) {
    samplesBehind_ = false;
    // A single-sample source gives each destination sample its pixel's value.
    blitWhole(fbo_, msaaFbo_, GL_COLOR_BUFFER_BIT);
  }
  return msaaFbo_;
}

// Colour and depth get the same size and sample count, as one framebuffer requires. The names stay
// the same, so existing attachments remain valid at the new size.
void GlRenderTarget::storeSamples(int width, int height) {
  GLint texture = 0, renderbuffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &texture);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
  if (msaaColor_ != 0) {
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msaaColor_);
    // GL_TRUE asks for fixed sample locations, which GL requires of a multisampled texture that
    // shares a framebuffer with a renderbuffer.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples_,
                            colorFormat(descriptor_.format).internal, width, height, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLuint>(texture));
  }
  if (msaaDepth_ != 0) {
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, depthFormat(depthBits_).internal,
                                     width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
  }
}

void GlRenderTarget::blitWhole(GLuint from, GLuint to, GLbitfield mask) const {
  GlFramebufferScope keep;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  // Blits obey the scissor box, which the last camera pass left at its own viewport.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  // Source and destination rectangles are equal, as GL demands when samples are involved, and
  // depth may be copied only with GL_NEAREST.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, mask, GL_NEAREST);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

bool GlRenderTarget::colorHoldsBytes() const {
  return !depthOnly_ && colorFormat(descriptor_.format).type == GL_UNSIGNED_BYTE;
}

void GlRenderTarget::markResolvedDrawn() {
  if (msaaFbo_ == 0) {
    markDrawn();
    return;
  }
  // Keeps resolve() from averaging the old samples over the new picture, until drawFramebuffer()
  // has copied that picture back into them.
  samplesBehind_ = true;
  dirty_ = mips_;  // only the mips are stale
}

// Does nothing while nothing is stale, so readers may call it freely. The order matters: mips are
// generated from level 0, which must hold the resolved colour first.
void GlRenderTarget::resolve() {
  if (!dirty_) return;
  dirty_ = false;
  if (msaaFbo_ != 0 && !samplesBehind_) {
    GlFramebufferScope keep;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    const bool averaged = !depthOnly_ && device_->sampleResolve().resolve(
                                             msaaColor_, storedSamples_, width_, height_);
    // Depth always comes here, and so does colour when the resolve program reports failure; the
    // driver's own blit then does the resolve.
    if (!averaged) {
      blitWhole(msaaFbo_, fbo_, depthOnly_ ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    }
  }
  // With autoGenerateMips off, the lower levels keep whatever they held.
  if (mips_ && descriptor_.autoGenerateMips) {
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}

}  // namespace engine
