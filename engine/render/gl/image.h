// An RGBA8 picture in memory, as read back from a render target, and its PNG form. Rows run from
// the bottom up, as the GPU and Texture2D keep them; PNG files store them top down.
#pragma once

#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;

  // Resizes and clears to transparent black.
  void resize(int w, int h);
  bool empty() const { return pixels.empty(); }
  // (0, 0) is the bottom-left pixel; the coordinates must be inside.
  Color32 at(int x, int y) const;
  Color32& at(int x, int y);
};

// False with `error` set when the file cannot be written or read. Reading converts any PNG
// to RGBA8.
bool writePng(const std::string& path, const Image& image, std::string& error);
bool readPng(const std::string& path, Image& image, std::string& error);

}  // namespace engine
