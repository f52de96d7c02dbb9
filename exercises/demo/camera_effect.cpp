/*
 * The camera is set up once in start; from then on each rendered image passes through the
 * material, whose matrix is refreshed just before the blit that uses it.
 */
#include "exercises/demo/camera_effect.h"

#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"

void CameraEffect::start() {
  cam = getComponent<engine::Camera>();
  if (engine::Camera* camera = cam.get()) {
    // OR-ing the flag in keeps depth modes that are already switched on.
    camera->setDepthTextureMode(camera->depthTextureMode() |
                                engine::DepthTextureMode::DepthNormals);
  }
}

void CameraEffect::onRenderImage(engine::RenderTexture* source,
                                 engine::RenderTexture* destination) {
  engine::Material* material = mat.get();
  // Falls back to a lookup when the stored reference is empty, for instance if an image arrives
  // before start has run.
  const engine::Camera* camera = cam ? cam.get() : getComponent<engine::Camera>();
  if (material != nullptr && camera != nullptr) {
    material->setMatrix("_CameraMV", camera->cameraToWorldMatrix());
  }
  // Without a material the image still reaches its destination, unchanged.
  world().service<engine::RenderPipeline>().blit(source, destination, material);
}
