#include <SDL.h>

#include "gl_test_support.h"

namespace engine::test {
namespace {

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
  Image screen;
  ASSERT_TRUE(renderer->readEye(StereoEye::Mono, screen));
  EXPECT_EQ(screen.width, 96);
  EXPECT_EQ(screen.height, 48);
  EXPECT_TRUE(pixelIs(screen, 90, 40, Color::green()));
}

}  // namespace
}  // namespace engine::test
