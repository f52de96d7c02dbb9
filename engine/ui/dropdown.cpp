/*
 * Keeps a chosen index valid while the option list changes, and mirrors the choice in a caption.
 * Both setters and setOptions go through set, which clamps, stores and refreshes the caption
 * before it notifies, so listeners already see the new state.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/ui/ui_text.h"

namespace engine {

Dropdown::Dropdown(const Dropdown& other)
    : Component(other),
      onValueChanged(other.onValueChanged),
      options_(other.options_),
      value_(other.value_),
      caption_(other.caption_) {}

int Dropdown::clamped(int index) const {
  if (options_.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

// With three options, index 7 is stored as 2. If 2 was already chosen, the caption is refreshed
// but no event is raised.
void Dropdown::set(int index, bool notify) {
  const int next = clamped(index);
  const bool changed = next != value_;
  value_ = next;
  refreshShownValue();
  if (changed && notify) onValueChanged.invoke(value_);
}

void Dropdown::setValue(int index) { set(index, true); }
void Dropdown::setValueWithoutNotify(int index) { set(index, false); }

// A shorter list can move the index silently: value 4 with two new options becomes 1.
void Dropdown::setOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  set(value_, false);
}

void Dropdown::clearOptions() {
  options_.clear();
  value_ = 0;
  refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options_.push_back({t, nullptr});
  refreshShownValue();
}

void Dropdown::addOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  refreshShownValue();
}

UiText* Dropdown::captionText() const { return caption_.get(); }

void Dropdown::setCaptionText(Ref<UiText> text) {
  caption_ = std::move(text);
  refreshShownValue();
}

void Dropdown::refreshShownValue() {
  UiText* caption = caption_.get();
  if (caption == nullptr) return;
  caption->setText(options_.empty() ? std::string()
                                    : options_[static_cast<std::size_t>(value_)].text);
}

}  // namespace engine
