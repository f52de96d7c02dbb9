/*
 * Polls every frame until the camera has moved; the threshold is a squared length, so 1e-10 means
 * 0.00001 units.
 */
#include "exercises/demo/align_to_camera.h"

#include "engine/core/transform.h"

void AlignToCamera::update() {
  const engine::SceneObject* camera = Cam.get();
  if (camera == nullptr) return;
  const engine::Vector3 at = camera->transform().position();
  if (at.sqrMagnitude() < 1e-10f) return;
  transform().setPosition(at);
  setEnabled(false);
}
