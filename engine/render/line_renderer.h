// A strip through a list of points (lasers, guides), as wide as startWidth at the first point and
// endWidth at the last.
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  LineRenderer() = default;
  LineRenderer(const LineRenderer& other) = default;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points start at the origin.
  void setPositionCount(int count);
  // Out-of-range indices log an error; reads then return zero.
  void setPosition(int index, Vector3 position);
  Vector3 getPosition(int index) const;
  void setPositions(const std::vector<Vector3>& positions);
  const std::vector<Vector3>& positions() const { return positions_; }

  float startWidth() const { return startWidth_; }
  void setStartWidth(float w) { startWidth_ = w; }
  float endWidth() const { return endWidth_; }
  void setEndWidth(float w) { endWidth_ = w; }
  void setWidth(float w) { startWidth_ = endWidth_ = w; }
  const Color& startColor() const { return startColor_; }
  void setStartColor(Color c) { startColor_ = c; }
  const Color& endColor() const { return endColor_; }
  void setEndColor(Color c) { endColor_ = c; }
  // Points are world positions, else in the object's local space.
  bool useWorldSpace() const { return useWorldSpace_; }
  void setUseWorldSpace(bool on) { useWorldSpace_ = on; }
  // Joins the last point back to the first.
  bool loop() const { return loop_; }
  void setLoop(bool on) { loop_ = on; }

 protected:
  bool drawableBounds(Bounds& out, bool& worldSpace) const override;

 private:
  bool checkIndex(int index) const;

  std::vector<Vector3> positions_;
  float startWidth_ = 1.0f;
  float endWidth_ = 1.0f;
  Color startColor_ = Color::white();
  Color endColor_ = Color::white();
  bool useWorldSpace_ = true;
  bool loop_ = false;
};

}  // namespace engine
