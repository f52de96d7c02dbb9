// Mip levels of an RGBA8 image built on the CPU: a software rasterizer would build them with a
// blit whose code it compiles on first use, which costs far more than filtering the images a
// scene uploads.
#pragma once

#include <vector>

#include "engine/render/texture.h"

namespace engine {

// The next level of a width × height image (max(width / 2, 1) × max(height / 2, 1)): each texel
// the rounded mean of the 2 × 2 texels under it, the last row or column repeated at an odd edge.
void halveImage(const std::vector<Color32>& from, int width, int height, std::vector<Color32>& to);

}  // namespace engine
