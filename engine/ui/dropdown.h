// A choice among options: the list of option texts (and optional images), the chosen index, and
// the caption text that shows the chosen option. The index stays within the options (0 when
// there are none); choosing another raises onValueChanged.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"

namespace engine {

class UiText;

class Dropdown : public Component {
 public:
  struct OptionData {
    std::string text;
    Ref<Texture> image;
  };

  Dropdown() = default;
  Dropdown(const Dropdown& other);

  const std::vector<OptionData>& options() const { return options_; }
  void setOptions(std::vector<OptionData> options);
  // Empties the list; the index goes back to 0.
  void clearOptions();
  // Appended in order.
  void addOptions(const std::vector<std::string>& texts);
  void addOptions(const std::vector<OptionData>& options);

  int value() const { return value_; }
  void setValue(int index);
  void setValueWithoutNotify(int index);

  UiText* captionText() const;
  void setCaptionText(Ref<UiText> text);
  // Shows the chosen option's text in the caption (nothing without options).
  void refreshShownValue();

  Event<int> onValueChanged;

 private:
  int clamped(int index) const;
  void set(int index, bool notify);

  std::vector<OptionData> options_;
  int value_ = 0;
  Ref<UiText> caption_;
};

}  // namespace engine
