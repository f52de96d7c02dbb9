// A rectangle of colour on a canvas, optionally textured (the whole texture stretched over it,
// tinted by the colour). Its size is its rect transform's.
#pragma once

#include "engine/core/object.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

class UiImage : public UiGraphic {
 public:
  UiImage() = default;
  UiImage(const UiImage& other) = default;

  Texture* texture() const { return texture_.get(); }
  void setTexture(Ref<Texture> texture) { texture_ = std::move(texture); }

 protected:
  void populate(UiGeometry& out, const Rect& rect, float alpha) override;

 private:
  Ref<Texture> texture_;
};

}  // namespace engine
