/*
 * Computes a texture's content by blitting through materials, swapping between the texture itself
 * and a temporary buffer of the same descriptor borrowed from the pool. update() first makes sure
 * there is initial content, then hands its material to runPasses(), which initialize() also uses
 * for the optional material pass over the start colour. Both give the buffer back before they
 * return, so the result must be in this texture by then.
 */
#include "engine/render/custom_render_texture.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_texture_pool.h"

namespace engine {

namespace {
constexpr std::string_view kSelfTexture = "_SelfTexture2D";
}  // namespace

CustomRenderTexture::CustomRenderTexture(const RenderTextureDescriptor& descriptor)
    : RenderTexture(descriptor) {}

CustomRenderTexture::CustomRenderTexture(int width, int height, RenderTextureFormat format)
    : RenderTexture(width, height, 0, format) {}

// initialized_, updateCount_ and fill_ keep their defaults, so the copy builds its own fill
// material and counts from zero.
CustomRenderTexture::CustomRenderTexture(const CustomRenderTexture& other)
    : RenderTexture(other),
      material_(other.material_),
      initializationMaterial_(other.initializationMaterial_),
      initializationColor_(other.initializationColor_) {}

CustomRenderTexture::~CustomRenderTexture() = default;

void CustomRenderTexture::initialize() {
  if (!create()) return;
  if (!fill_) {
    Shader* shader = world().service<Shaders>().find("Unlit/Color");
    // Returning here leaves initialized_ false, so the next update() tries again.
    if (shader == nullptr) return;
    fill_ = std::make_unique<Material>(shader);
  }
  fill_->setColor("_Color", initializationColor_);
  auto& pool = world().service<RenderTexturePool>();
  RenderTexture* scratch = pool.getTemporary(descriptor());
  // The colour pass reads nothing; any other texture will do as its source.
  world().service<RenderPipeline>().blit(scratch, this, fill_.get());
  if (Material* m = initializationMaterial_.get()) runPasses(*m, 1, *scratch);
  pool.releaseTemporary(scratch);
  initialized_ = true;
}

void CustomRenderTexture::update(int count) {
  Material* m = material_.get();
  if (m == nullptr || count <= 0) return;
  if (!isInitialized()) initialize();
  // initialize() has no return value; failure shows only in this second check.
  if (!isInitialized()) return;
  auto& pool = world().service<RenderTexturePool>();
  RenderTexture* scratch = pool.getTemporary(descriptor());
  runPasses(*m, count, *scratch);
  pool.releaseTemporary(scratch);
  updateCount_ += static_cast<std::uint64_t>(count);
}

void CustomRenderTexture::runPasses(Material& pass, int count, RenderTexture& scratch) {
  RenderPipeline& pipeline = world().service<RenderPipeline>();
  // The material is the scene's: it keeps the value it had.
  const Ref<Texture> kept(pass.getTexture(kSelfTexture));
  // The buffers take turns; `from` always holds the newest content.
  RenderTexture* from = this;
  RenderTexture* to = &scratch;
  for (int i = 0; i < count; ++i) {
    // Set anew in each pass, because the swap changes which buffer holds the previous content.
    pass.setTexture(kSelfTexture, Ref<Texture>(from));
    pipeline.blit(from, to, &pass);
    std::swap(from, to);
  }
  // An odd count ends in the scratch buffer: with 3 passes the content goes this, scratch, this,
  // scratch, and needs this plain copy back. After an even count it is already here.
  if (from != this) pipeline.blit(from, this, nullptr);
  pass.setTexture(kSelfTexture, kept);
}

}  // namespace engine
