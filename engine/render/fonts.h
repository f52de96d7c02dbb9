// The fonts of a world and the glyph atlas they share. The default faces are the DejaVu sans
// regular and bold, found in the data root's fonts/ folder, else where Debian installs them.
// A face that cannot be opened is reported once; text set in it draws nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/glyph_atlas.h"

namespace engine {

class World;
class Font;

class Fonts {
 public:
  static constexpr std::string_view kDefaultFile = "DejaVuSans.ttf";
  static constexpr std::string_view kBoldFile = "DejaVuSans-Bold.ttf";
  static constexpr std::string_view kSystemFolder = "/usr/share/fonts/truetype/dejavu";

  explicit Fonts(World& world);
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  ~Fonts();

  // Null when the face is missing.
  Font* defaultFont();
  Font* boldFont();
  // A font file by path, opened once; null (reported once) when it is no font.
  Font* load(const std::string& path);

  GlyphAtlas& atlas() { return atlas_; }

 private:
  struct Entry {
    std::string path;
    std::unique_ptr<Font> font;  // null: failed
  };
  Font* byFileName(std::string_view file, Font*& cache, bool& looked);

  World& world_;
  GlyphAtlas atlas_;
  std::vector<Entry> fonts_;
  Font* default_ = nullptr;
  Font* bold_ = nullptr;
  bool defaultLooked_ = false;
  bool boldLooked_ = false;
};

}  // namespace engine
