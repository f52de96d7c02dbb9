/*
 * Registers the text with the render pipeline while it is enabled. A copy takes over the text and
 * its look but not the registration: its pipeline pointer starts null.
 */
#include "engine/render/text.h"

#include "engine/core/world.h"
#include "engine/render/render_pipeline.h"

namespace engine {

Text::Text() { Component::onRenderImage(nullptr, nullptr); }

Text::Text(const Text& other)
    : Component(other),
      text_(other.text_),
      color_(other.color_),
      fontSize_(other.fontSize_),
      richText_(other.richText_),
      alignment_(other.alignment_) {}

void Text::onEnable() { world().service<RenderPipeline>().add(*this); }
void Text::onDisable() {
  if (pipeline_) pipeline_->remove(*this);
}

}  // namespace engine
