// A scene of the build list drawn by the GL back end on the headless context, stepped at 72
// frames per second with its default user: the GPU draws only the frames whose eyes are read.
// Pixel helpers judge colours by kind (bright, bluish, skin-like), with room for the software
// rasterizer's rounding and the scenes' light.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"

namespace scenes_test {

// Eye buffers this many pixels square; the player's snapshots are four times as large.
inline constexpr int kEye = 128;

class GlSceneRun {
 public:
  explicit GlSceneRun(const std::string& scene);
  ~GlSceneRun();

  engine::World& world() { return *world_; }
  // Steps to game time `t` (drawing only the last frame) and reads that eye.
  engine::Image eyeAt(double t, engine::StereoEye eye = engine::StereoEye::Left);

 private:
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::GlRenderer> renderer_;
};

// The pixel at (x, y) of an image, counted from the top left as in the snapshot files.
engine::Color32 topDown(const engine::Image& image, int x, int y);
// Pixels of a rectangle (top-left origin, inclusive) that pass `test`.
int countIn(const engine::Image& image, int x0, int y0, int x1, int y1,
            bool (*test)(engine::Color32));
std::string describe(engine::Color32 c);

}  // namespace scenes_test
