// A render texture whose content a material computes (ripples, rain, simulations). initialize()
// fills it with its initial content; update(count) runs its material that many times, each pass
// reading the previous content and writing the next through a second buffer. Both run at once
// through the render back end: when the call returns the texture holds the result. Called from
// per-frame callbacks, the passes run even in frames whose drawing a headless run skips.
//
// In a pass the material's shader sees the previous content as "_SelfTexture2D" and as
// "_MainTex" (passes are copies through the material, see shader_library.h).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

class CustomRenderTexture : public RenderTexture {
 public:
  explicit CustomRenderTexture(const RenderTextureDescriptor& descriptor);
  CustomRenderTexture(int width, int height,
                      RenderTextureFormat format = RenderTextureFormat::Default);
  // Settings and materials; the copy has no content until it is initialised.
  CustomRenderTexture(const CustomRenderTexture& other);
  ~CustomRenderTexture() override;

  // The update pass.
  Material* material() const { return material_.get(); }
  void setMaterial(Ref<Material> material) { material_ = std::move(material); }
  // The initial content: this colour, then (when set) one pass of this material over it.
  const Color& initializationColor() const { return initializationColor_; }
  void setInitializationColor(Color color) { initializationColor_ = color; }
  Material* initializationMaterial() const { return initializationMaterial_.get(); }
  void setInitializationMaterial(Ref<Material> material) {
    initializationMaterial_ = std::move(material);
  }

  // Creates the storage when needed and fills it with the initial content.
  void initialize();
  // Runs the update material count times (nothing without one, or for count <= 0). A texture
  // without content (never initialised, or released since) is initialised first.
  void update(int count = 1);
  bool isInitialized() const { return initialized_ && isCreated(); }
  // Update passes run since the texture was made.
  std::uint64_t updateCount() const { return updateCount_; }

 private:
  // Runs `count` passes of `pass` between this texture and `scratch`; the result ends here.
  void runPasses(Material& pass, int count, RenderTexture& scratch);

  Ref<Material> material_;
  Ref<Material> initializationMaterial_;
  Color initializationColor_ = Color::white();
  std::unique_ptr<Material> fill_;  // paints the initialisation colour
  bool initialized_ = false;
  std::uint64_t updateCount_ = 0;
};

}  // namespace engine
