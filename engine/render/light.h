// A light source; lights register with the render pipeline while enabled and the back end picks
// up to QualitySettings::pixelLightCount of them per object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/math/color.h"

namespace engine {

class RenderPipeline;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  Light();
  Light(const Light& other);

  LightType type() const { return type_; }
  void setType(LightType type) { type_ = type; }
  const Color& color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  float intensity() const { return intensity_; }
  void setIntensity(float i) { intensity_ = i; }
  // Reach of point and spot lights, metres.
  float range() const { return range_; }
  void setRange(float r) { range_ = r; }
  // Full cone angle of spot lights, degrees.
  float spotAngle() const { return spotAngle_; }
  void setSpotAngle(float degrees) { spotAngle_ = degrees; }
  LightShadows shadows() const { return shadows_; }
  void setShadows(LightShadows s) { shadows_ = s; }
  // Layers this light lights.
  LayerMask cullingMask() const { return cullingMask_; }
  void setCullingMask(LayerMask mask) { cullingMask_ = mask; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class RenderPipeline;

  LightType type_ = LightType::Point;
  Color color_ = Color::white();
  float intensity_ = 1.0f;
  float range_ = 10.0f;
  float spotAngle_ = 30.0f;
  LightShadows shadows_ = LightShadows::None;
  LayerMask cullingMask_ = kAllLayers;

  RenderPipeline* pipeline_ = nullptr;
  int pipelineIndex_ = -1;
};

}  // namespace engine
