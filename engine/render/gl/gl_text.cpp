// On-screen texts and the glyph atlas: each enabled text component is set in the default font in
// the whole screen, placed by its alignment, and the atlas's distance fields go to the GPU
// whenever text has met new glyphs.
#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/fonts.h"
#include "engine/render/gl/gl_backend_state.h"
#include "engine/render/gl/gl_ui.h"
#include "engine/render/text.h"

namespace engine {

void GlRenderBackend::State::layoutScreenTexts(GlUi& u, std::span<Text* const> texts) {
  u.texts.clear();
  if (texts.empty()) return;
  Fonts& fonts = world.service<Fonts>();
  // Registration order shifts as texts come and go: draw oldest first, every frame alike.
  u.textOrder.assign(texts.begin(), texts.end());
  std::sort(u.textOrder.begin(), u.textOrder.end(),
            [](const Text* a, const Text* b) { return a->instanceId() < b->instanceId(); });
  TextStyle style;
  style.font = fonts.defaultFont();
  style.boldFont = fonts.boldFont();
  const Rect screenRect{0.0f, 0.0f, static_cast<float>(screenWidth),
                        static_cast<float>(screenHeight)};
  for (const Text* text : u.textOrder) {
    if (text->text().empty()) continue;
    style.size = static_cast<float>(text->fontSize());
    style.color = text->color();
    style.alignment = text->alignment();
    style.richText = text->richText();
    u.layout.layout(text->text(), style, screenRect, 0.0f, &u.texts);
  }
}

GLuint GlRenderBackend::State::glyphAtlasTexture(GlUi& u) {
  Fonts* fonts = world.findService<Fonts>();
  if (fonts == nullptr) return black;
  const GlyphAtlas& atlas = fonts->atlas();
  if (u.atlasTexture != 0 && u.atlasVersion == atlas.version()) return u.atlasTexture;
  UploadUnitScope unit;
  if (u.atlasTexture == 0) {
    glGenTextures(1, &u.atlasTexture);
    glBindTexture(GL_TEXTURE_2D, u.atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glBindTexture(GL_TEXTURE_2D, u.atlasTexture);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (u.atlasWidth != atlas.width() || u.atlasHeight != atlas.height()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.pixels().data());
    u.atlasWidth = atlas.width();
    u.atlasHeight = atlas.height();
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.width(), atlas.height(), GL_RED, GL_UNSIGNED_BYTE,
                    atlas.pixels().data());
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  u.atlasVersion = atlas.version();
  return u.atlasTexture;
}

}  // namespace engine
