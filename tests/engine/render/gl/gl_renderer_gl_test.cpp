#include <SDL.h>

#include <optional>
#include <string>

#include "tests/support/gl_context.h"
#include "tests/support/scoped_env.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_folder.h"

namespace engine::test {
namespace {

using test_support::kFrame;
using test_support::pixelIs;

// SDL's offscreen video driver stands in for a display.
TEST(GlWindowTest, AWindowedRendererDrawsItsScreenAtTheWindowSize) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // When SDL lets go of the GL library, Mesa unloads its driver, and allocations the driver still
  // points to would read as leaks of an unknown module. The test program keeps it loaded.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
  World world;
  std::string error;
  auto renderer = GlRenderer::createWindow(world, "render_gl_tests", 96, 48, error, 32, 32);
  ASSERT_NE(renderer, nullptr) << "No window: " << error;
  EXPECT_TRUE(renderer->hasWindow());
  SceneObject& o = world.createObject("Camera");
  auto& camera = o.addComponent<Camera>();
  camera.setClearFlags(CameraClearFlags::SolidColor);
  camera.setBackgroundColor(Color::green());
  world.step(kFrame);
  EXPECT_TRUE(renderer->present(GlRenderer::PresentLayout::LeftEye));
  // Read into an image that held another picture, as a caller reusing its buffer does.
  Image screen;
  screen.width = 3;
  screen.height = 2;
  screen.pixels.assign(6, Color32{255, 0, 0, 0});
  ASSERT_TRUE(renderer->readEye(StereoEye::Mono, screen));
  EXPECT_EQ(screen.width, 96);
  EXPECT_EQ(screen.height, 48);
  EXPECT_EQ(screen.pixels.size(), 96u * 48u);
  EXPECT_TRUE(pixelIs(screen, 90, 40, Color::green()));
  EXPECT_TRUE(pixelIs(screen, 0, 0, Color::green()));
}

// Without a display the window is drawn off-screen and nothing reaches the console.
TEST(GlWindowTest, WithoutADisplayTheWindowIsDrawnOffscreenQuietly) {
  test_support::ScopedEnv display("DISPLAY", std::nullopt);
  test_support::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  test_support::TempFolder folder;
  World world;
  std::string error;
  test_support::StderrCapture err((folder / "stderr.txt").string());
  auto renderer = GlRenderer::createWindow(world, "render_gl_tests", 64, 32, error, 32, 32);
  const std::string printed = err.text();
  ASSERT_NE(renderer, nullptr) << "No window: " << error;
  // Kept, as above, for the program's life.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
  EXPECT_TRUE(renderer->hasWindow());
  EXPECT_TRUE(renderer->windowOffscreen());
  EXPECT_EQ(printed, "");
}

}  // namespace
}  // namespace engine::test
