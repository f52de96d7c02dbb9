// A string drawn on screen (labels, hints, debug read-outs); the back end lays it out and draws it
// after the cameras. Texts register with the render pipeline while enabled.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace engine {

class RenderPipeline;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Component {
 public:
  Text();
  Text(const Text& other);

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const Color& color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  int fontSize() const { return fontSize_; }
  void setFontSize(int size) { fontSize_ = size; }
  // Markup such as <b> and <color=...> is interpreted rather than shown.
  bool richText() const { return richText_; }
  void setRichText(bool on) { richText_ = on; }
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor a) { alignment_ = a; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class RenderPipeline;

  std::string text_;
  Color color_ = Color::white();
  int fontSize_ = 14;
  bool richText_ = true;
  TextAnchor alignment_ = TextAnchor::UpperLeft;

  RenderPipeline* pipeline_ = nullptr;
  int pipelineIndex_ = -1;
};

}  // namespace engine
