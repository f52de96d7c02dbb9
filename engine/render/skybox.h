// Per-camera sky: on a camera's object it replaces RenderSettings::skybox for that camera.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

class Skybox : public Component {
 public:
  Skybox() { Component::onRenderImage(nullptr, nullptr); }  // no image effect
  Skybox(const Skybox& other) = default;

  Material* material() const { return material_.get(); }
  void setMaterial(Ref<Material> m) { material_ = std::move(m); }

 private:
  Ref<Material> material_;
};

}  // namespace engine
