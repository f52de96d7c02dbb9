// An image effect on a camera: on its first frame the camera is told to render its depth and
// normals as well; after each render the material gets the camera-to-world matrix as "_CameraMV"
// and the image is copied to its destination through the material.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"

class CameraEffect : public engine::Component {
 public:
  engine::Ref<engine::Material> mat;

  void onRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

 protected:
  void start() override;

 private:
  engine::Ref<engine::Camera> cam;
};
