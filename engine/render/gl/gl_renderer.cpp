/*
 * Couples a GL context to a world. Both factories make the context first and then run the
 * constructor, which hands a new back end to the world's RenderPipeline and keeps only a raw
 * pointer to it. Calls that need the back end go through backend(), which checks that pointer
 * against what the pipeline holds now, so after a replacement they do nothing or return zero or
 * false. The pipeline's screen size follows the window when there is one and the eye size
 * otherwise.
 */
#include "engine/render/gl/gl_renderer.h"

#include "engine/core/world.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/image.h"
#include "engine/render/render_pipeline.h"

namespace engine {

GlRenderer::GlRenderer(World& world, std::shared_ptr<GlDevice> device, int eyeWidth, int eyeHeight)
    : world_(world), device_(std::move(device)) {
  auto backend = std::make_unique<GlRenderBackend>(world, device_, eyeWidth, eyeHeight);
  // Taken before the move below, which leaves the unique_ptr empty; from then on the pipeline owns
  // the object.
  backend_ = backend.get();
  RenderPipeline& pipeline = world.service<RenderPipeline>();
  pipeline.setBackend(std::move(backend));
  if (device_->context().hasWindow()) {
    pipeline.setScreenSize(device_->context().windowWidth(), device_->context().windowHeight());
  } else {
    pipeline.setScreenSize(eyeWidth, eyeHeight);
  }
}

std::unique_ptr<GlRenderer> GlRenderer::createHeadless(World& world, std::string& error,
                                                       int eyeWidth, int eyeHeight) {
  auto context = GlContext::createHeadless(error);
  if (!context) return nullptr;
  return std::unique_ptr<GlRenderer>(
      new GlRenderer(world, std::make_shared<GlDevice>(std::move(context)), eyeWidth, eyeHeight));
}

std::unique_ptr<GlRenderer> GlRenderer::createWindow(World& world, const std::string& title,
                                                     int width, int height, std::string& error,
                                                     int eyeWidth, int eyeHeight) {
  auto context = GlContext::createWindow(title, width, height, error);
  if (!context) return nullptr;
  return std::unique_ptr<GlRenderer>(
      new GlRenderer(world, std::make_shared<GlDevice>(std::move(context)), eyeWidth, eyeHeight));
}

GlRenderer::~GlRenderer() {
  // A back end that someone else installed meanwhile is left in place.
  if (backend() != nullptr) world_.service<RenderPipeline>().setBackend(nullptr);
}

GlRenderBackend* GlRenderer::backend() const {
  auto* pipeline = world_.findService<RenderPipeline>();
  // Compares addresses only, so a back end the pipeline has already destroyed is never
  // dereferenced here.
  if (pipeline == nullptr || &pipeline->backend() != backend_) return nullptr;
  return backend_;
}

bool GlRenderer::hasWindow() const { return device_->context().hasWindow(); }

const std::string& GlRenderer::rendererName() const { return device_->context().renderer(); }

void GlRenderer::setEyeSize(int width, int height) {
  if (GlRenderBackend* b = backend()) {
    b->setEyeSize(width, height);
    // Without a window the screen follows the eyes: setEyeSize(800, 600) also makes the screen
    // 800x600. With one, the window keeps deciding.
    if (!hasWindow()) world_.service<RenderPipeline>().setScreenSize(width, height);
  }
}

int GlRenderer::eyeWidth() const { return backend() ? backend()->eyeWidth() : 0; }
int GlRenderer::eyeHeight() const { return backend() ? backend()->eyeHeight() : 0; }

bool GlRenderer::readEye(StereoEye eye, Image& out) const {
  GlRenderBackend* b = backend();
  return b != nullptr && b->readDisplay(eye, out);
}

bool GlRenderer::readTexture(RenderTexture& texture, Image& out) const {
  GlRenderBackend* b = backend();
  return b != nullptr && b->readTexture(texture, out);
}

bool GlRenderer::present(PresentLayout layout) {
  GlRenderBackend* b = backend();
  GlContext& context = device_->context();
  if (b == nullptr || !context.hasWindow()) return false;
  // One reading of the size serves both the copy and the pipeline update, so the two agree within
  // a frame.
  const int width = context.windowWidth(), height = context.windowHeight();
  b->presentToWindow(width, height, layout == PresentLayout::BothEyes);
  context.swapBuffers();
  // The next frame's mono cameras follow a resized window.
  auto& pipeline = world_.service<RenderPipeline>();
  if (pipeline.screenWidth() != width || pipeline.screenHeight() != height) {
    pipeline.setScreenSize(width, height);
  }
  return true;
}

void GlRenderer::finish() {
  if (GlRenderBackend* b = backend()) b->finish();
}

}  // namespace engine
