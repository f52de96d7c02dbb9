// Per-camera choices of the render pipeline's optional work: depth and opaque copies, post
// processing, shadows and whether the camera may render to the headset.
#pragma once

#include "engine/core/component.h"

namespace engine {

enum class PipelineOption { Off = 0, On = 1, UsePipelineSettings = 2 };

// How post-processing brings the high range into the display's: a filmic curve, or only a clamp
// (what is not brighter than white stays exactly as drawn; the brighter parts still bloom).
enum class ToneMapping { Aces, Clamp };

class CameraPipelineSettings : public Component {
 public:
  CameraPipelineSettings() { Component::onRenderImage(nullptr, nullptr); }  // no image effect
  CameraPipelineSettings(const CameraPipelineSettings& other) = default;

  PipelineOption requiresDepthOption() const { return requiresDepth_; }
  void setRequiresDepthOption(PipelineOption o) { requiresDepth_ = o; }
  PipelineOption requiresOpaqueOption() const { return requiresOpaque_; }
  void setRequiresOpaqueOption(PipelineOption o) { requiresOpaque_ = o; }
  bool renderPostProcessing() const { return renderPostProcessing_; }
  void setRenderPostProcessing(bool on) { renderPostProcessing_ = on; }
  ToneMapping toneMapping() const { return toneMapping_; }
  void setToneMapping(ToneMapping t) { toneMapping_ = t; }
  // What blooms: brightness above the threshold (with a soft knee of half a unit below it),
  // added to the image at the intensity.
  float bloomThreshold() const { return bloomThreshold_; }
  void setBloomThreshold(float t) { bloomThreshold_ = t < 0 ? 0 : t; }
  float bloomIntensity() const { return bloomIntensity_; }
  void setBloomIntensity(float i) { bloomIntensity_ = i < 0 ? 0 : i; }
  bool renderShadows() const { return renderShadows_; }
  void setRenderShadows(bool on) { renderShadows_ = on; }
  bool allowXRRendering() const { return allowXRRendering_; }
  void setAllowXRRendering(bool on) { allowXRRendering_ = on; }

 private:
  PipelineOption requiresDepth_ = PipelineOption::UsePipelineSettings;
  PipelineOption requiresOpaque_ = PipelineOption::UsePipelineSettings;
  bool renderPostProcessing_ = false;
  ToneMapping toneMapping_ = ToneMapping::Aces;
  float bloomThreshold_ = 1.0f;
  float bloomIntensity_ = 1.0f;
  bool renderShadows_ = true;
  bool allowXRRendering_ = true;
};

}  // namespace engine
