// Scene-wide lighting settings (sky, ambient, fog) and the quality level's rendering limits.
#pragma once

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/render/material.h"

namespace engine {

class World;

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings {
 public:
  // The world is accepted but not kept, so a new object holds just the default values declared
  // below.
  explicit RenderSettings(World& /*world*/) {}

  Material* skybox() const { return skybox_.get(); }
  // Takes the reference by value and moves it in. An empty one clears the skybox, after which
  // skybox() returns null.
  void setSkybox(Ref<Material> m) { skybox_ = std::move(m); }
  const Color& ambientLight() const { return ambientLight_; }
  void setAmbientLight(Color c) { ambientLight_ = c; }
  float ambientIntensity() const { return ambientIntensity_; }
  // Stored apart from the colour and not multiplied into it, so ambientLight() returns exactly
  // what was set, whatever the intensity.
  void setAmbientIntensity(float i) { ambientIntensity_ = i; }

  bool fog() const { return fog_; }
  // Flips just the flag. Mode, colour, density and distances keep their values while fog is off
  // and are there again when it is turned on.
  void setFog(bool on) { fog_ = on; }
  FogMode fogMode() const { return fogMode_; }
  void setFogMode(FogMode m) { fogMode_ = m; }
  const Color& fogColor() const { return fogColor_; }
  void setFogColor(Color c) { fogColor_ = c; }
  float fogDensity() const { return fogDensity_; }
  void setFogDensity(float d) { fogDensity_ = d; }
  float fogStartDistance() const { return fogStart_; }
  // Start and end are stored independently, so they can be set in either order without one
  // adjusting the other.
  void setFogStartDistance(float d) { fogStart_ = d; }
  float fogEndDistance() const { return fogEnd_; }
  void setFogEndDistance(float d) { fogEnd_ = d; }

 private:
  Ref<Material> skybox_;
  Color ambientLight_{0.212f, 0.227f, 0.259f, 1.0f};
  float ambientIntensity_ = 1.0f;
  bool fog_ = false;
  FogMode fogMode_ = FogMode::ExponentialSquared;
  Color fogColor_{0.5f, 0.5f, 0.5f, 1.0f};
  float fogDensity_ = 0.01f;
  float fogStart_ = 0.0f;
  float fogEnd_ = 300.0f;
};

class QualitySettings {
 public:
  explicit QualitySettings(World& /*world*/) {}

  // Lights shaded per pixel on each object; the rest are dropped or approximated.
  int pixelLightCount() const { return pixelLightCount_; }
  // Negative counts become 0, so readers can rely on a count of zero or more: -3 is stored as 0, 6
  // stays 6.
  void setPixelLightCount(int n) { pixelLightCount_ = n < 0 ? 0 : n; }
  // Multisampling of the screen: 0 (off), 2, 4 or 8.
  int antiAliasing() const { return antiAliasing_; }
  // Stores the number as given, without rounding, so the caller has to pass one of the values
  // listed above.
  void setAntiAliasing(int samples) { antiAliasing_ = samples; }
  float shadowDistance() const { return shadowDistance_; }
  void setShadowDistance(float d) { shadowDistance_ = d; }

 private:
  int pixelLightCount_ = 4;
  int antiAliasing_ = 0;
  float shadowDistance_ = 50.0f;
};

}  // namespace engine
