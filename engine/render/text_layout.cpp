/*
 * Breaks a string into positioned glyphs and lines, then places them in a rectangle. The line
 * breaker walks the text once, applying markup to a bold count and to stacks of colours and sizes,
 * and stores each character with its x measured from the start of its line. The second pass adds
 * up the line sizes, aligns the block and hands the visible glyphs to the geometry. Measuring is
 * the same run with no geometry to fill. The buffers are members cleared at the start of each run,
 * so one object handles one text at a time.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/render/font.h"
#include "engine/render/ui_geometry.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from UTF-8, advancing i; malformed bytes read as the replacement character.
char32_t decode(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  // A sequence cut short or broken counts once, with the continuation bytes it did have.
  for (int k = 1; k <= extra; ++k) {
    const std::size_t at = i + static_cast<std::size_t>(k);
    if (at >= s.size() || (byte(at) & 0xC0) != 0x80) {
      // The byte that broke the sequence is not consumed and is decoded afresh: E2 41 gives one
      // replacement and then A.
      i = at;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC, the
    // euro sign.
    c = (c << 6) | (byte(at) & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  // Overlong forms, surrogates and values past Unicode are not characters.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // kMin holds the least value each length may encode, so C0 80, which decodes to 0, is refused.
  if (c < kMin[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return kReplacement;
  return c;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseColor(std::string_view v, Color32& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  if (!v.empty() && v.front() == '#') {
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return false;
    // Alpha stays 255 unless two more digits give it: #ff8000 becomes 255, 128, 0, 255.
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k < v.size(); k += 2) {
      const int hi = hexDigit(v[k]), lo = hexDigit(v[k + 1]);
      if (hi < 0 || lo < 0) return false;
      channels[k / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
  }
  struct Named {
    std::string_view name;
    Color32 color;
  };
  static constexpr Named kNames[] = {
      {"aqua", {0, 255, 255, 255}},        {"black", {0, 0, 0, 255}},
      {"blue", {0, 0, 255, 255}},          {"brown", {165, 42, 42, 255}},
      {"cyan", {0, 255, 255, 255}},        {"darkblue", {0, 0, 160, 255}},
      {"fuchsia", {255, 0, 255, 255}},     {"green", {0, 128, 0, 255}},
      {"grey", {128, 128, 128, 255}},      {"gray", {128, 128, 128, 255}},
      {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},
      {"magenta", {255, 0, 255, 255}},     {"maroon", {128, 0, 0, 255}},
      {"navy", {0, 0, 128, 255}},          {"olive", {128, 128, 0, 255}},
      {"orange", {255, 165, 0, 255}},      {"purple", {128, 0, 128, 255}},
      {"red", {255, 0, 0, 255}},           {"silver", {192, 192, 192, 255}},
      {"teal", {0, 128, 128, 255}},        {"white", {255, 255, 255, 255}},
      {"yellow", {255, 255, 0, 255}},
  };
  // Names match exactly, in lower case only; a value that matches none leaves out untouched and
  // the tag is shown as text.
  for (const Named& n : kNames) {
    if (n.name == v) {
      out = n.color;
      return true;
    }
  }
  return false;
}

bool parseSize(std::string_view v, float& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The number must fill the whole value, so 12px is refused; the negated comparison also turns
  // away NaN.
  if (ec != std::errc() || end != v.data() + v.size() || !(value >= 0.0f) ||
      !std::isfinite(value)) {
    return false;
  }
  out = value;
  return true;
}

// Both rely on the enum running row by row: LowerCenter is 7, which gives column 1 and row 2.
int columnOf(TextAnchor a) { return static_cast<int>(a) % 3; }
int rowOf(TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace

// Returns true with i past the closing bracket once a tag is applied; on false, i still points at
// the opening bracket and the caller lays that out as a plain character.
bool TextLayout::readTag(std::string_view text, std::size_t& i, const TextStyle& style) {
  const std::size_t close = text.find('>', i + 1);
  if (close == std::string_view::npos) return false;
  const std::string_view tag = text.substr(i + 1, close - i - 1);
  const auto valueOf = [&](std::string_view name, std::string_view& value) {
    if (!tag.starts_with(name) || tag.size() <= name.size() || tag[name.size()] != '=') {
      return false;
    }
    value = tag.substr(name.size() + 1);
    return true;
  };
  std::string_view value;
  if (tag == "b") {
    ++bold_;
  } else if (tag == "/b") {
    // Bold is a count so that nested tags close one at a time; a stray closing tag stops at 0.
    bold_ = std::max(bold_ - 1, 0);
  } else if (tag == "i" || tag == "/i") {
    // No slanted face ships with the fonts: the tag is read and has no effect.
  } else if (valueOf("color", value)) {
    Color32 c;
    if (!parseColor(value, c)) return false;
    colors_.push_back(c);
  } else if (tag == "/color") {
    if (!colors_.empty()) colors_.pop_back();
  } else if (valueOf("size", value)) {
    float size = style.size;
    if (!parseSize(value, size)) return false;
    sizes_.push_back(size);
  } else if (tag == "/size") {
    if (!sizes_.empty()) sizes_.pop_back();
  } else {
    return false;
  }
  i = close + 1;
  return true;
}

void TextLayout::endLine(std::size_t end, float emptySize) {
  Line& line = lines_.back();
  line.count = static_cast<std::uint32_t>(end) - line.first;
  line.width = 0.0f;
  line.size = 0.0f;
  for (std::size_t k = line.first; k < end; ++k) line.size = std::max(line.size, items_[k].size);
  // An empty line has no item to take a size from, yet must still take up height.
  if (line.count == 0) line.size = emptySize;
  // Trailing spaces are left out of the width, which would otherwise shift centred and
  // right-aligned text.
  for (std::size_t k = end; k > line.first; --k) {
    const Item& item = items_[k - 1];
    if (item.space) continue;
    line.width = item.x + item.glyph->advance * item.size;
    break;
  }
}

void TextLayout::breakLines(std::string_view text, const TextStyle& style, float maxWidth) {
  items_.clear();
  lines_.clear();
  colors_.clear();
  sizes_.clear();
  bold_ = 0;
  const Color32 baseColor = toColor32(style.color);
  lines_.push_back({});
  float pen = 0.0f;
  const Glyph* previous = nullptr;
  Font* previousFont = nullptr;
  char32_t previousCharacter = 0;
  std::size_t lastSpace = 0;
  bool hasSpace = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (style.richText && text[i] == '<' && readTag(text, i, style)) continue;
    char32_t c = decode(text, i);
    // Dropping the carriage return makes a CR LF pair one line break.
    if (c == '\r') continue;
    if (c == '\n') {
      endLine(items_.size(), sizes_.empty() ? style.size : sizes_.back());
      lines_.push_back({static_cast<std::uint32_t>(items_.size()), 0, 0.0f, 0.0f});
      pen = 0.0f;
      previous = nullptr;
      hasSpace = false;
      continue;
    }
    if (c == '\t') c = ' ';
    Font* font = bold_ > 0 && style.boldFont != nullptr ? style.boldFont : style.font;
    const float size = sizes_.empty() ? style.size : sizes_.back();
    const Glyph& g = font->glyph(c);
    if (previous != nullptr && previousFont == font) {
      pen += font->kerning(previousCharacter, *previous, c, g) * size;
    }
    const bool space = c == ' ';
    const float advance = g.advance * size;
    const Line& line = lines_.back();
    // The small margin keeps rounding from wrapping text that fits exactly. Spaces never start a
    // wrap, and a line must hold an item before it breaks, so a width too small for one character
    // still moves on.
    if (style.wrap && !space && pen + advance > maxWidth + 1e-4f && items_.size() > line.first) {
      if (hasSpace) {
        // The words after the last space move down a line.
        endLine(lastSpace, size);
        // The space itself falls between the two lines. With advances of 10 and a width of 45, the
        // last letter of "aa bb" would reach 50: offset is 30, the first b moves to 0 and the pen
        // from 40 to 10.
        const std::size_t next = lastSpace + 1;
        const float offset = next < items_.size() ? items_[next].x : pen;
        for (std::size_t k = next; k < items_.size(); ++k) items_[k].x -= offset;
        pen -= offset;
        lines_.push_back({static_cast<std::uint32_t>(next), 0, 0.0f, 0.0f});
      } else {
        // One word wider than the line: it breaks where it leaves the line.
        endLine(items_.size(), size);
        lines_.push_back({static_cast<std::uint32_t>(items_.size()), 0, 0.0f, 0.0f});
        pen = 0.0f;
      }
      hasSpace = false;
    }
    // The item keeps the glyph's address, so glyphs must stay where they are until layout has
    // placed them.
    items_.push_back({&g, pen, size, colors_.empty() ? baseColor : colors_.back(), space});
    if (space) {
      lastSpace = items_.size() - 1;
      hasSpace = true;
    }
    pen += advance;
    previous = &g;
    previousCharacter = c;
    previousFont = font;
  }
  endLine(items_.size(), sizes_.empty() ? style.size : sizes_.back());
}

TextMetrics TextLayout::measure(std::string_view text, const TextStyle& style, float wrapWidth) {
  return layout(text, style, Rect{0.0f, 0.0f, wrapWidth, 0.0f}, 0.0f, nullptr);
}

TextMetrics TextLayout::layout(std::string_view text, const TextStyle& style, const Rect& rect,
                               float z, UiGeometry* out) {
  TextMetrics m;
  if (style.font == nullptr) return m;
  // Without wrapping the width is infinite, so only newlines break lines.
  breakLines(text, style, style.wrap ? rect.width : mathf::kInfinity);
  const float lineHeight = style.font->lineHeight() * style.lineSpacing;
  m.lineCount = static_cast<int>(lines_.size());
  for (const Line& line : lines_) {
    m.width = std::max(m.width, line.width);
    m.height += lineHeight * line.size;
  }

  // y grows upwards, so the block hangs down from its top edge.
  float top = rect.yMax();
  switch (rowOf(style.alignment)) {
    case 1:
      top = rect.center().y + m.height * 0.5f;
      break;
    case 2:
      top = rect.yMin() + m.height;
      break;
    default:
      break;
  }
  const GlyphQuadStyle look{{}, toColor32(style.outlineColor), mathf::clamp01(style.outlineWidth)};
  // Each line's box is its largest size's line height, the baseline its ascent below the top.
  const float descent = style.font->lineHeight() - style.font->ascender();
  float lineTop = top;
  for (const Line& line : lines_) {
    // With line height 1.2, ascender 0.9 and size 20, the baseline is 24 - 6 = 18 below the top. A
    // line spacing of 1.5 makes that 36 - 6 = 30: the added room goes above the text.
    const float baseline = lineTop - (lineHeight * line.size - descent * line.size);
    float x0 = rect.xMin();
    if (columnOf(style.alignment) == 1) x0 = rect.center().x - line.width * 0.5f;
    if (columnOf(style.alignment) == 2) x0 = rect.xMax() - line.width;
    for (std::uint32_t k = line.first; k < line.first + line.count; ++k) {
      const Item& item = items_[k];
      const Glyph& g = *item.glyph;
      if (!g.visible) continue;
      // Counted before the output check, so measuring reports the same number as drawing.
      ++m.glyphCount;
      if (out == nullptr) continue;
      GlyphQuadStyle quad = look;
      quad.color = item.color;
      const Rect place{x0 + item.x + g.plane.x * item.size, baseline + g.plane.y * item.size,
                       g.plane.width * item.size, g.plane.height * item.size};
      out->addGlyph(place, z, g.texels, quad);
    }
    lineTop -= lineHeight * line.size;
  }
  return m;
}

}  // namespace engine
