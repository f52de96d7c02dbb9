// What a GUI control shows: a text, an image, or both (the image left of the text). It only
// points at them: both must stay alive for the call that is handed the content.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Texture;

struct GuiContent {
  GuiContent() = default;
  GuiContent(std::string_view t) : text(t) {}    // NOLINT(google-explicit-constructor)
  GuiContent(const char* t) : text(t) {}         // NOLINT(google-explicit-constructor)
  GuiContent(const std::string& t) : text(t) {}  // NOLINT(google-explicit-constructor)
  GuiContent(Texture* i) : image(i) {}           // NOLINT(google-explicit-constructor)
  GuiContent(Texture& i) : image(&i) {}          // NOLINT(google-explicit-constructor)
  GuiContent(std::string_view t, Texture* i) : text(t), image(i) {}

  std::string_view text;
  Texture* image = nullptr;
};

}  // namespace engine
