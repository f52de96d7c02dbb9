/*
 * Enters a light in the render pipeline when enabled and takes it out when disabled.
 */
#include "engine/render/light.h"

#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"

namespace engine {

Light::Light() { Component::onRenderImage(nullptr, nullptr); }

// The pipeline pointer and index are left at their defaults, so a copy starts unregistered.
Light::Light(const Light& other)
    : Component(other),
      type_(other.type_),
      color_(other.color_),
      intensity_(other.intensity_),
      range_(other.range_),
      spotAngle_(other.spotAngle_),
      shadows_(other.shadows_),
      cullingMask_(other.cullingMask_) {}

void Light::onEnable() { world().service<RenderPipeline>().add(*this); }
void Light::onDisable() {
  if (pipeline_) pipeline_->remove(*this);
}

}  // namespace engine
